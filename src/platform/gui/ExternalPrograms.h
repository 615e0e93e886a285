#pragma once
#include <QList>
#include <QString>
#include <QUrl>

// The desktop's own programs that Quillow hands work to: the web browser, the
// mail program, the help viewer. Each gets a URL through the desktop's
// services, never a command line; none is waited for.
namespace ExternalPrograms {

// A web or FTP address in the desktop's browser; false when nothing took it
// or the address is of any other kind.
bool OpenInBrowser(const QUrl &url);
// A new mail to address with subject, as a mailto: URL.
bool StartMail(const QString &address, const QString &subject);
QUrl MailUrl(const QString &address, const QString &subject);
// A help page (a local file, with its anchor).
bool OpenHelp(const QUrl &page);

} // namespace ExternalPrograms

// The seam for tests: while recording, nothing is started; each launch is
// kept and answered with the given result.
namespace LaunchSeam {
void Record(bool succeed = true);
void Stop();
QList<QUrl> Take(); // what was launched since the last Take, oldest first
} // namespace LaunchSeam
