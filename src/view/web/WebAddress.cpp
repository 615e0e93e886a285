/*
 * Turns typed text into an address with a kind, and refuses what is empty, starts with a dash, has
 * no host or uses a scheme other than http, https or ftp.
 */
#include "view/web/WebAddress.h"

#include <QRegularExpression>

namespace {
// "name:" before anything but a port number.
bool HasScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(/|$))"));
    return scheme.match(text).hasMatch();
}
} // namespace

WebAddress WebAddress::From(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')))
        return {};
    QUrl url(HasScheme(address) ? address : QStringLiteral("http://") + address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.host().startsWith(QLatin1Char('-')))
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return {Web, url};
    if (scheme == QLatin1String("ftp"))
        return {Ftp, url};
    return {};
}
