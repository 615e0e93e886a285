#pragma once
#include "ical/IcalLibrary.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Owning handles and text conversions for libical's C objects.
namespace Ical {

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

inline QString Text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

inline QByteArray Utf8(const QString &s)
{
    return s.toUtf8();
}

// The value of the first X- property named name: empty when it is there
// without a value, a null string when it is missing.
QString XValue(icalcomponent *c, const char *name);
void AddX(icalcomponent *c, const char *name, const QString &value);

} // namespace Ical
