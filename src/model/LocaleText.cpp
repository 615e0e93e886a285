/*
 * Cuts the seconds and the separator before them from a time pattern: "h:mm:ss AP" becomes "h:mm
 * AP".
 */
#include "model/LocaleText.h"

#include <QRegularExpression>

QString TimeFormatWithoutSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.,]?s+"));
    format.remove(seconds);
    return format.trimmed();
}
