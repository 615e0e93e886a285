/*
 * Sends URLs to the desktop through Launch, which appends them to a list instead while recording
 * is on. The public functions check or build the URL first, so an address they refuse is not
 * recorded either.
 */
#include "platform/gui/ExternalPrograms.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace {
struct Recorder {
    bool recording = false;
    bool succeed = true;
    QList<QUrl> launched;
};

Recorder &TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

bool Launch(const QUrl &url)
{
    Recorder &recorder = TheRecorder();
    if (recorder.recording) {
        recorder.launched.append(url);
        return recorder.succeed;
    }
    return QDesktopServices::openUrl(url);
}
} // namespace

namespace ExternalPrograms {

bool OpenInBrowser(const QUrl &url)
{
    const QString scheme = url.scheme();
    // QUrl keeps schemes in lower case, so an address typed with "HTTP" passes too.
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")))
        return false;
    return Launch(url);
}

QUrl MailUrl(const QString &address, const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url;
}

bool StartMail(const QString &address, const QString &subject)
{
    return Launch(MailUrl(address, subject));
}

bool OpenHelp(const QUrl &page)
{
    return page.isLocalFile() && Launch(page);
}

} // namespace ExternalPrograms

namespace LaunchSeam {
void Record(bool succeed)
{
    // Replacing the whole recorder also drops launches that were not taken yet.
    TheRecorder() = Recorder{true, succeed, {}};
}

void Stop()
{
    TheRecorder() = Recorder{};
}

QList<QUrl> Take()
{
    QList<QUrl> launched;
    // The swap empties the list but leaves recording and its answer as they were.
    launched.swap(TheRecorder().launched);
    return launched;
}
} // namespace LaunchSeam
