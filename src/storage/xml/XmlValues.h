#pragma once
#include "model/DateTime.h"

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <climits>
#include <unordered_map>
#include <vector>

// Values of the schedule document as pugixml holds them (UTF-8), read and
// written without going through a QString for every attribute.
namespace XmlValues {

// The number rule: leading white space, one sign, decimal digits up to the
// first non-digit; no digits give 0. Saturates at the limits of int.
int LeadingInt(const char *text);
// The six fields of the comma date-time form; pieces left empty keep their value.
void ParseDateFields(const char *text, int (&fields)[6]);
// The comma date-time form read back, by the same rules as ParseDateTime.
DateTime ParseDate(const char *text);
// "%d,%d,%d,%d,%d,%d" of the local calendar fields; returns the length.
int FormatDate(DateTime t, char (&out)[80]);
// n brought into 0..m-1: the remainder of a negative n is shifted up by m.
constexpr int Wrap(int n, int m) { return ((n % m) + m) % m; }

QString ToQString(const char *utf8);
// Replaces out with the UTF-8 form of text; unpaired surrogates become U+FFFD.
void ToUtf8(QStringView text, std::string &out);

// Lives for one load or one build of a whole document. Repeated texts (course
// names, task types, rooms) share one string; a date-time written again is
// formatted once.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    static Scope *Current();

    QString Shared(const char *utf8);
    int FormattedDate(DateTime t, char (&out)[80]);

    std::string buffer; // reused for every value written

private:

    // Direct-mapped: a collision only costs the next lookup a conversion.
    struct SharedSlot {
        std::string_view key; // points into the document, which outlives the scope
        QString text;
    };
    static constexpr std::size_t kSlots = 4096;

    Scope *outer_;
    std::vector<SharedSlot> shared_;
    std::unordered_map<DateTime, std::string> formatted_;
};

// ToQString, through the open scope if there is one.
QString SharedText(const char *utf8);

} // namespace XmlValues
