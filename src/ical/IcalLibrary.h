/*
 * Routes plain libical calls to function pointers found at run time. One list of names yields both
 * the EntryPoints slots declared here and the lookups that fill them, and the call macros at the
 * end turn a direct call into one through the table from Bound. Code can therefore keep libical's
 * own names, provided Load has returned true first. Adding a function takes a line in the list and
 * a matching macro.
 */
#pragma once
// libical, bound when first used. Linked at build time it would be mapped
// and relocated at every start, and only an iCalendar export or import
// needs it. Include this instead of <libical/ical.h>: each entry point the
// program calls is listed here, and calls go to the bound one. An entry
// point missing from the first list does not compile; one missing from the
// second does not link.
#include <libical/ical.h>

#include <QString>

// Takes the name of another macro and applies it to each function name, so that the slot
// declarations and the dlsym lookups cannot drift apart. The order does not matter to callers, but
// it decides which name is reported when several are absent. A name the installed library does not
// export makes the whole Load fail, so list just what is called.
#define QUILLOW_ICAL_ENTRY_POINTS(X) \
    X(icalcomponent_add_component) \
    X(icalcomponent_add_property) \
    X(icalcomponent_as_ical_string_r) \
    X(icalcomponent_count_properties) \
    X(icalcomponent_free) \
    X(icalcomponent_get_dtend) \
    X(icalcomponent_get_dtstart) \
    X(icalcomponent_get_due) \
    X(icalcomponent_get_first_component) \
    X(icalcomponent_get_first_property) \
    X(icalcomponent_get_next_component) \
    X(icalcomponent_get_next_property) \
    X(icalcomponent_get_status) \
    X(icalcomponent_isa) \
    X(icalcomponent_new_vcalendar) \
    X(icalcomponent_new_vevent) \
    X(icalcomponent_new_vjournal) \
    X(icalcomponent_new_vtimezone) \
    X(icalcomponent_new_vtodo) \
    X(icalcomponent_new_xdaylight) \
    X(icalcomponent_new_xstandard) \
    X(icalcomponent_set_summary) \
    X(icalcomponent_set_uid) \
    X(icalerrno_return) \
    X(icalerror_strerror) \
    X(icalparameter_new_tzid) \
    X(icalparser_parse_string) \
    X(icalproperty_add_parameter) \
    X(icalproperty_free) \
    X(icalproperty_get_categories) \
    X(icalproperty_get_description) \
    X(icalproperty_get_location) \
    X(icalproperty_get_rrule) \
    X(icalproperty_get_summary) \
    X(icalproperty_get_url) \
    X(icalproperty_get_value_as_string) \
    X(icalproperty_get_x) \
    X(icalproperty_get_x_name) \
    X(icalproperty_new_categories) \
    X(icalproperty_new_description) \
    X(icalproperty_new_dtend) \
    X(icalproperty_new_dtstamp) \
    X(icalproperty_new_dtstart) \
    X(icalproperty_new_due) \
    X(icalproperty_new_location) \
    X(icalproperty_new_prodid) \
    X(icalproperty_new_rrule) \
    X(icalproperty_new_status) \
    X(icalproperty_new_summary) \
    X(icalproperty_new_tzid) \
    X(icalproperty_new_tzname) \
    X(icalproperty_new_tzoffsetfrom) \
    X(icalproperty_new_tzoffsetto) \
    X(icalproperty_new_url) \
    X(icalproperty_new_version) \
    X(icalproperty_new_x) \
    X(icalproperty_set_x_name) \
    X(icalrecurrencetype_clear) \
    X(icalrecurrencetype_day_day_of_week) \
    X(icalrecurrencetype_day_position) \
    X(icaltime_as_timet_with_zone) \
    X(icaltime_from_timet_with_zone) \
    X(icaltime_is_null_time) \
    X(icaltime_is_utc) \
    X(icaltime_null_time) \
    X(icaltimezone_get_utc_timezone)

namespace IcalLibrary {

// Table of typed pointers, one for each name in the list. The null defaults let the loader wipe a
// half-filled table by assigning an empty one.
struct EntryPoints {
// decltype takes the type from libical's own declaration without needing the symbol at link time,
// so the pointer's signature follows the headers. The :: picks the global function, as the slot
// bears the same name.
#define QUILLOW_ICAL_SLOT(name) decltype(&::name) name = nullptr;
    QUILLOW_ICAL_ENTRY_POINTS(QUILLOW_ICAL_SLOT)
#undef QUILLOW_ICAL_SLOT
};

// Loads the library and binds every entry point, once. False, with the
// reason, when either fails; nothing may be called then.
bool Load(QString *error);

// The bound entry points; only after Load succeeded.
const EntryPoints &Bound();

} // namespace IcalLibrary

// These macros take parameters, so they act just where a name is followed by an opening
// parenthesis. That lets the list, the slots and the lookups use the bare names unchanged, but it
// also means that taking a function's address bypasses the table and needs the linked symbol. The
// variable arguments pass on any count, including none, as in icaltime_null_time().
#define icalcomponent_add_component(...) (IcalLibrary::Bound().icalcomponent_add_component)(__VA_ARGS__)
#define icalcomponent_add_property(...) (IcalLibrary::Bound().icalcomponent_add_property)(__VA_ARGS__)
// The _r form hands back a string the caller owns and must release with free, as ExportIcs does.
#define icalcomponent_as_ical_string_r(...) (IcalLibrary::Bound().icalcomponent_as_ical_string_r)(__VA_ARGS__)
#define icalcomponent_count_properties(...) (IcalLibrary::Bound().icalcomponent_count_properties)(__VA_ARGS__)
// Frees the attached subcomponents and properties as well, so it is meant for a root, such as the
// one held by Ical::Component, and not for a part already added to a parent.
#define icalcomponent_free(...) (IcalLibrary::Bound().icalcomponent_free)(__VA_ARGS__)
#define icalcomponent_get_dtend(...) (IcalLibrary::Bound().icalcomponent_get_dtend)(__VA_ARGS__)
#define icalcomponent_get_dtstart(...) (IcalLibrary::Bound().icalcomponent_get_dtstart)(__VA_ARGS__)
#define icalcomponent_get_due(...) (IcalLibrary::Bound().icalcomponent_get_due)(__VA_ARGS__)
#define icalcomponent_get_first_component(...) (IcalLibrary::Bound().icalcomponent_get_first_component)(__VA_ARGS__)
// The position of this walk is kept inside the component and shared with
// icalcomponent_get_next_property, so a nested walk over the same component would disturb the
// outer one.
#define icalcomponent_get_first_property(...) (IcalLibrary::Bound().icalcomponent_get_first_property)(__VA_ARGS__)
#define icalcomponent_get_next_component(...) (IcalLibrary::Bound().icalcomponent_get_next_component)(__VA_ARGS__)
#define icalcomponent_get_next_property(...) (IcalLibrary::Bound().icalcomponent_get_next_property)(__VA_ARGS__)
#define icalcomponent_get_status(...) (IcalLibrary::Bound().icalcomponent_get_status)(__VA_ARGS__)
#define icalcomponent_isa(...) (IcalLibrary::Bound().icalcomponent_isa)(__VA_ARGS__)
#define icalcomponent_new_vcalendar(...) (IcalLibrary::Bound().icalcomponent_new_vcalendar)(__VA_ARGS__)
#define icalcomponent_new_vevent(...) (IcalLibrary::Bound().icalcomponent_new_vevent)(__VA_ARGS__)
#define icalcomponent_new_vjournal(...) (IcalLibrary::Bound().icalcomponent_new_vjournal)(__VA_ARGS__)
#define icalcomponent_new_vtimezone(...) (IcalLibrary::Bound().icalcomponent_new_vtimezone)(__VA_ARGS__)
#define icalcomponent_new_vtodo(...) (IcalLibrary::Bound().icalcomponent_new_vtodo)(__VA_ARGS__)
#define icalcomponent_new_xdaylight(...) (IcalLibrary::Bound().icalcomponent_new_xdaylight)(__VA_ARGS__)
#define icalcomponent_new_xstandard(...) (IcalLibrary::Bound().icalcomponent_new_xstandard)(__VA_ARGS__)
#define icalcomponent_set_summary(...) (IcalLibrary::Bound().icalcomponent_set_summary)(__VA_ARGS__)
#define icalcomponent_set_uid(...) (IcalLibrary::Bound().icalcomponent_set_uid)(__VA_ARGS__)
// libical's icalerrno is a macro that calls this function, so reading icalerrno also goes through
// the table.
#define icalerrno_return(...) (IcalLibrary::Bound().icalerrno_return)(__VA_ARGS__)
#define icalerror_strerror(...) (IcalLibrary::Bound().icalerror_strerror)(__VA_ARGS__)
#define icalparameter_new_tzid(...) (IcalLibrary::Bound().icalparameter_new_tzid)(__VA_ARGS__)
#define icalparser_parse_string(...) (IcalLibrary::Bound().icalparser_parse_string)(__VA_ARGS__)
#define icalproperty_add_parameter(...) (IcalLibrary::Bound().icalproperty_add_parameter)(__VA_ARGS__)
// For a property that was not added to a component; an added one is freed with its component.
#define icalproperty_free(...) (IcalLibrary::Bound().icalproperty_free)(__VA_ARGS__)
#define icalproperty_get_categories(...) (IcalLibrary::Bound().icalproperty_get_categories)(__VA_ARGS__)
#define icalproperty_get_description(...) (IcalLibrary::Bound().icalproperty_get_description)(__VA_ARGS__)
#define icalproperty_get_location(...) (IcalLibrary::Bound().icalproperty_get_location)(__VA_ARGS__)
#define icalproperty_get_rrule(...) (IcalLibrary::Bound().icalproperty_get_rrule)(__VA_ARGS__)
#define icalproperty_get_summary(...) (IcalLibrary::Bound().icalproperty_get_summary)(__VA_ARGS__)
#define icalproperty_get_url(...) (IcalLibrary::Bound().icalproperty_get_url)(__VA_ARGS__)
#define icalproperty_get_value_as_string(...) (IcalLibrary::Bound().icalproperty_get_value_as_string)(__VA_ARGS__)
#define icalproperty_get_x(...) (IcalLibrary::Bound().icalproperty_get_x)(__VA_ARGS__)
#define icalproperty_get_x_name(...) (IcalLibrary::Bound().icalproperty_get_x_name)(__VA_ARGS__)
#define icalproperty_new_categories(...) (IcalLibrary::Bound().icalproperty_new_categories)(__VA_ARGS__)
#define icalproperty_new_description(...) (IcalLibrary::Bound().icalproperty_new_description)(__VA_ARGS__)
#define icalproperty_new_dtend(...) (IcalLibrary::Bound().icalproperty_new_dtend)(__VA_ARGS__)
#define icalproperty_new_dtstamp(...) (IcalLibrary::Bound().icalproperty_new_dtstamp)(__VA_ARGS__)
#define icalproperty_new_dtstart(...) (IcalLibrary::Bound().icalproperty_new_dtstart)(__VA_ARGS__)
#define icalproperty_new_due(...) (IcalLibrary::Bound().icalproperty_new_due)(__VA_ARGS__)
#define icalproperty_new_location(...) (IcalLibrary::Bound().icalproperty_new_location)(__VA_ARGS__)
#define icalproperty_new_prodid(...) (IcalLibrary::Bound().icalproperty_new_prodid)(__VA_ARGS__)
#define icalproperty_new_rrule(...) (IcalLibrary::Bound().icalproperty_new_rrule)(__VA_ARGS__)
#define icalproperty_new_status(...) (IcalLibrary::Bound().icalproperty_new_status)(__VA_ARGS__)
#define icalproperty_new_summary(...) (IcalLibrary::Bound().icalproperty_new_summary)(__VA_ARGS__)
#define icalproperty_new_tzid(...) (IcalLibrary::Bound().icalproperty_new_tzid)(__VA_ARGS__)
#define icalproperty_new_tzname(...) (IcalLibrary::Bound().icalproperty_new_tzname)(__VA_ARGS__)
// Offsets are in seconds east of UTC, so one hour ahead is 3600.
#define icalproperty_new_tzoffsetfrom(...) (IcalLibrary::Bound().icalproperty_new_tzoffsetfrom)(__VA_ARGS__)
#define icalproperty_new_tzoffsetto(...) (IcalLibrary::Bound().icalproperty_new_tzoffsetto)(__VA_ARGS__)
#define icalproperty_new_url(...) (IcalLibrary::Bound().icalproperty_new_url)(__VA_ARGS__)
#define icalproperty_new_version(...) (IcalLibrary::Bound().icalproperty_new_version)(__VA_ARGS__)
// The value comes first and the name is set afterwards with icalproperty_set_x_name, as AddX does.
#define icalproperty_new_x(...) (IcalLibrary::Bound().icalproperty_new_x)(__VA_ARGS__)
#define icalproperty_set_x_name(...) (IcalLibrary::Bound().icalproperty_set_x_name)(__VA_ARGS__)
// A rule must be cleared before its fields are set: unused BY lists are marked by a special value,
// not by zero, so a zeroed or uninitialised struct would read as a filled rule.
#define icalrecurrencetype_clear(...) (IcalLibrary::Bound().icalrecurrencetype_clear)(__VA_ARGS__)
// Unpacks a BYDAY entry, which holds position times 8 plus weekday, with Sunday as 1: the second
// Tuesday is 2 * 8 + 3 = 19 and gives weekday 3 here and position 2 from
// icalrecurrencetype_day_position. Position 0 means every such weekday.
#define icalrecurrencetype_day_day_of_week(...) (IcalLibrary::Bound().icalrecurrencetype_day_day_of_week)(__VA_ARGS__)
#define icalrecurrencetype_day_position(...) (IcalLibrary::Bound().icalrecurrencetype_day_position)(__VA_ARGS__)
#define icaltime_as_timet_with_zone(...) (IcalLibrary::Bound().icaltime_as_timet_with_zone)(__VA_ARGS__)
#define icaltime_from_timet_with_zone(...) (IcalLibrary::Bound().icaltime_from_timet_with_zone)(__VA_ARGS__)
#define icaltime_is_null_time(...) (IcalLibrary::Bound().icaltime_is_null_time)(__VA_ARGS__)
#define icaltime_is_utc(...) (IcalLibrary::Bound().icaltime_is_utc)(__VA_ARGS__)
#define icaltime_null_time(...) (IcalLibrary::Bound().icaltime_null_time)(__VA_ARGS__)
// The returned zone belongs to libical and must not be freed.
#define icaltimezone_get_utc_timezone(...) (IcalLibrary::Bound().icaltimezone_get_utc_timezone)(__VA_ARGS__)
