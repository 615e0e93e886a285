#include "ical/IcalHandles.h"

namespace Ical {

QString XValue(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char *n = icalproperty_get_x_name(p);
        if (n && qstricmp(n, name) == 0) {
            const QString v = Text(icalproperty_get_x(p));
            return v.isNull() ? QStringLiteral("") : v; // present, even when empty
        }
    }
    return {};
}

void AddX(icalcomponent *c, const char *name, const QString &value)
{
    if (value.isEmpty())
        return; // readers drop empty properties; a missing one reads as empty
    icalproperty *p = icalproperty_new_x(Utf8(value).constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

} // namespace Ical
