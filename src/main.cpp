/*
 * Starts the application and, when the environment asks for it, schedules a start-up check. The
 * check polls from the event loop until the main window is visible, prints its findings and quits.
 */
#include "app/CMainFrame.h"
#include "app/Help.h"
#include "app/ScheduleApp.h"

#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

// QUILLOW_QUIT_AFTER_START=1 (installation checks): once the main window is
// up, print where the viewer module and the help page were found, and quit.
void ReportAndQuitOnceShown(int triesLeft)
{
    ScheduleApp *app = ScheduleApp::Instance();
    CMainFrame *frame = app ? app->MainFrame() : nullptr;
    if (!frame || !frame->isVisible()) {
        // 300 retries at 100 ms allow about 30 seconds; then the process exits with code 3.
        if (triesLeft > 0)
            QTimer::singleShot(100, qApp, [triesLeft] { ReportAndQuitOnceShown(triesLeft - 1); });
        else
            QCoreApplication::exit(3);
        return;
    }
    const QFileInfo module(HtmlViewerLibrary::DefaultPath());
    QTextStream out(stdout);
    out << "viewer-module: " << (module.exists() ? module.canonicalFilePath() : module.filePath()) << ' '
        << (app->IsHtmlViewerLoaded() ? "loaded" : "not-loaded") << '\n'
        << "help-page: " << HelpPageUrl().toLocalFile() << '\n';
    out.flush();
    QCoreApplication::quit();
}

void QuitAfterStartWhenAsked()
{
    // The hook runs while the application object is being constructed, so the check waits for the
    // event loop.
    if (qEnvironmentVariable("QUILLOW_QUIT_AFTER_START") == u"1")
        QTimer::singleShot(0, qApp, [] { ReportAndQuitOnceShown(300); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(QuitAfterStartWhenAsked)

int main(int argc, char *argv[])
{
    return ScheduleApp::Run(argc, argv);
}
