#!/usr/bin/env python3
"""Reads an iCalendar file with python3-icalendar and prints what a calendar
program would see of it, as JSON, for the tests to compare."""
import json
import sys

from icalendar import Calendar


def when(value):
    dt = value.dt
    return {"local": dt.strftime("%Y-%m-%d %H:%M:%S"),
            "tzid": str(value.params.get("TZID", "")),
            "weekday": dt.weekday()}


def main(path):
    with open(path, "rb") as f:
        cal = Calendar.from_ical(f.read())
    out = {"timezones": [str(tz["TZID"]) for tz in cal.walk("VTIMEZONE")],
           "events": [], "todos": []}
    for ev in cal.walk("VEVENT"):
        rule = ev.get("RRULE")
        out["events"].append({
            "uid": str(ev["UID"]),
            "summary": str(ev.get("SUMMARY", "")),
            "location": str(ev.get("LOCATION", "")),
            "description": str(ev.get("DESCRIPTION", "")),
            "start": when(ev["DTSTART"]),
            "end": when(ev["DTEND"]),
            "freq": rule["FREQ"][0] if rule else "",
            "until": rule["UNTIL"][0].strftime("%Y-%m-%d %H:%M:%S %Z") if rule and "UNTIL" in rule else "",
        })
    for todo in cal.walk("VTODO"):
        out["todos"].append({
            "uid": str(todo["UID"]),
            "summary": str(todo.get("SUMMARY", "")),
            "due": when(todo["DUE"]),
            "status": str(todo.get("STATUS", "")),
        })
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
