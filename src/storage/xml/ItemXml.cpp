// Reading and writing the item elements of the schedule document.
#include "model/Course.h"
#include "model/LecturePalette.h"
#include "model/Lecture.h"
#include "model/Task.h"
#include "storage/xml/XmlValues.h"

#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

namespace {

using namespace XmlValues;

// Looks attributes up by name; a missing one reads as the empty text. Our
// own writer's order is tried first, so a document of ours is read in one
// pass; any other order falls back to a search for the first of that name.
class Attributes {
public:
    explicit Attributes(const pugi::xml_node &element)
        : element_(element), next_(element.first_attribute())
    {
    }
    const char *operator()(const char *name)
    {
        if (next_ && std::strcmp(next_.name(), name) == 0) {
            const char *value = next_.value();
            next_ = next_.next_attribute();
            return value;
        }
        return element_.attribute(name).value();
    }

private:
    const pugi::xml_node &element_;
    pugi::xml_attribute next_;
};

// The last text node wins; CDATA sections, comments and elements do not count.
QString NotesOf(const pugi::xml_node &element)
{
    const char *last = nullptr;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata)
            last = child.value();
    return last ? ToQString(last) : QString();
}

// Writes go through one reused UTF-8 buffer instead of a QByteArray each.
class ElementWriter {
public:
    ElementWriter(pugi::xml_node &parent, const char *name)
        : element_(parent.append_child(name)), scope_(Scope::Current())
    {
    }
    explicit operator bool() const { return !element_.empty(); }

    void Text(const char *name, const QString &value)
    {
        std::string &buffer = Buffer();
        ToUtf8(value, buffer);
        element_.append_attribute(name).set_value(buffer.c_str());
    }
    void Number(const char *name, int value) { element_.append_attribute(name).set_value(value); }
    void Plain(const char *name, const char *value) { element_.append_attribute(name).set_value(value); }
    void Date(const char *name, DateTime value)
    {
        char text[80];
        if (scope_)
            scope_->FormattedDate(value, text);
        else
            FormatDate(value, text);
        Plain(name, text);
    }
    void Notes(const QString &notes)
    {
        std::string &buffer = Buffer();
        ToUtf8(notes, buffer);
        element_.append_child(pugi::node_pcdata).set_value(buffer.c_str());
    }

private:
    std::string &Buffer()
    {
        static thread_local std::string own;
        return scope_ ? scope_->buffer : own;
    }

    pugi::xml_node element_;
    Scope *scope_;
};

} // namespace

HRESULT Course::ReadXml(const pugi::xml_node &element)
{
    Attributes attr(element);
    name = ToQString(attr("name"));
    code = ToQString(attr("code"));
    url = ToQString(attr("url"));
    abbreviation = ToQString(attr("abbreviation"));
    startDate = ParseDate(attr("startDate"));
    endDate = ParseDate(attr("endDate"));
    notes = NotesOf(element);
    return S_OK;
}

HRESULT Course::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    ElementWriter out(parent, "course");
    if (!out)
        return E_FAIL;
    out.Text("name", name);
    out.Text("code", code);
    out.Text("url", url);
    out.Text("abbreviation", abbreviation);
    out.Date("startDate", startDate);
    out.Date("endDate", endDate);
    out.Notes(notes);
    return S_OK;
}

HRESULT Lecture::ReadXml(const pugi::xml_node &element)
{
    Attributes attr(element);
    course = SharedText(attr("course"));
    location = SharedText(attr("location"));
    annotation = SharedText(attr("annotation"));
    // Negative numbers of other writers are wrapped into range as well, so
    // that every lecture keeps the ranges that the rest of the program expects.
    weekday = Wrap(LeadingInt(attr("weekday")), 7);
    start = Wrap(LeadingInt(attr("start")), 86400);
    end = Wrap(LeadingInt(attr("end")), 86400);
    colorIndex = Wrap(LeadingInt(attr("color-index")), 8);
    if (end < start)
        end = start + 900;
    if (end > 86399)
        end = 86399;
    notes = NotesOf(element);
    return S_OK;
}

HRESULT Lecture::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    ElementWriter out(parent, "lecture");
    if (!out)
        return E_FAIL;
    out.Text("course", course);
    out.Text("location", location);
    out.Text("annotation", annotation);
    out.Number("weekday", weekday);
    out.Number("start", start);
    out.Number("end", end);
    out.Number("color-index", colorIndex);
    char color[16];
    std::snprintf(color, sizeof color, "#%X", static_cast<unsigned>(LecturePalette::Entry(colorIndex)));
    out.Plain("color", color);
    out.Notes(notes);
    return S_OK;
}

HRESULT Task::ReadXml(const pugi::xml_node &element)
{
    Attributes attr(element);
    course = SharedText(attr("course"));
    type = SharedText(attr("type"));
    subject = ToQString(attr("subject"));
    completed = std::strcmp(attr("completed"), "true") == 0;
    dueDate = ParseDate(attr("dueDate"));
    notes = NotesOf(element);
    return S_OK;
}

HRESULT Task::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    ElementWriter out(parent, "task");
    if (!out)
        return E_FAIL;
    out.Text("course", course);
    out.Text("type", type);
    out.Text("subject", subject);
    out.Plain("completed", completed ? "true" : "false");
    out.Date("dueDate", dueDate);
    out.Notes(notes);
    return S_OK;
}
