#pragma once
#include "model/DateTime.h"

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <unordered_map>

// Values of the schedule document as pugixml holds them (UTF-8), read and
// written without going through a QString for every attribute.
namespace XmlValues {

// The number rule: leading white space, one sign, decimal digits up to the
// first non-digit; no digits give 0. Saturates at the limits of int.
int LeadingInt(const char *text);
// The comma date-time form read back, by the same rules as ParseDateTime.
DateTime ParseDate(const char *text);
// "%d,%d,%d,%d,%d,%d" of the local calendar fields; returns the length.
int FormatDate(DateTime t, char (&out)[80]);
// n brought into 0..m-1: the remainder of a negative n is shifted up by m.
constexpr int Wrap(int n, int m) { return ((n % m) + m) % m; }

QString ToQString(const char *utf8);
// Replaces out with the UTF-8 form of text; unpaired surrogates become U+FFFD.
void ToUtf8(QStringView text, std::string &out);

// Lives for one load or one build of a whole document. Repeated course names,
// task types, rooms and dates of a document share one string or one parse.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    static Scope *Current();

    QString Shared(const char *utf8);
    DateTime Date(const char *text);
    int FormattedDate(DateTime t, char (&out)[80]);

    std::string buffer; // reused for every value written

private:
    Scope *outer_;
    // Keys point into the document, which outlives the scope.
    std::unordered_map<std::string_view, QString> strings_;
    std::unordered_map<std::string_view, DateTime> dates_;
    std::unordered_map<DateTime, std::string> formatted_;
};

// With or without a scope: the string read (shared when a scope is open).
QString SharedText(const char *utf8);
DateTime SharedDate(const char *text);

} // namespace XmlValues
