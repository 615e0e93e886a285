// The HTML viewer module as the program loads it. It links no browser engine:
// InitHTMLControl checks that the engine can be used here, and the engine half
// (htmlview-engine.so beside this file) is loaded when the first control is
// made, after the program's window is up.
#include "platform/gui/HtmlViewerApi.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#include <unistd.h>

namespace {
QString EnginePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&EnginePath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/htmlview-engine.so");
}

QLibrary &EngineLibrary()
{
    static QLibrary library;
    return library;
}

const HtmlViewerApi *engine = nullptr;

const HtmlViewerApi *Engine()
{
    if (engine)
        return engine;
    QLibrary &library = EngineLibrary();
    library.setFileName(EnginePath());
    if (!library.load())
        return nullptr;
    auto get = reinterpret_cast<HtmlViewerApiFunction>(library.resolve("GetHtmlViewerEngine"));
    const HtmlViewerApi *api = get ? get() : nullptr;
    if (api && api->version == HTMLVIEWER_API_VERSION)
        engine = api;
    return engine;
}

// Every control comes from the engine, so once one exists the engine is there.
const HtmlViewerApi kApi = {
    HTMLVIEWER_API_VERSION,
    [](QWidget *parent, const HtmlViewerNotices *notices) -> HtmlViewerControl * {
        const HtmlViewerApi *api = Engine();
        return api ? api->create(parent, notices) : nullptr;
    },
    [](HtmlViewerControl *c) { return engine->window(c); },
    [](HtmlViewerControl *c, int on) { engine->shrinkToFit(c, on); },
    [](HtmlViewerControl *c, int on) { engine->clearType(c, on); },
    [](HtmlViewerControl *c, const char16_t *url, int length) { engine->navigate(c, url, length); },
    [](HtmlViewerControl *c) { engine->clear(c); },
    [](HtmlViewerControl *c, const char16_t *html, int length) { engine->addText(c, html, length); },
    [](HtmlViewerControl *c) { engine->endOfSource(c); },
    [](HtmlViewerControl *c, int cookie, const unsigned char *argb32, int width, int height, int bytesPerLine) {
        engine->answerPicture(c, cookie, argb32, width, height, bytesPerLine);
    },
    [](HtmlViewerControl *c, int cookie) { engine->pictureFailed(c, cookie); },
};
} // namespace

extern "C" {

// Nonzero when the viewer can be used in this process: a widget application
// and the engine half in place.
__attribute__((visibility("default"))) int InitHTMLControl(void *instance)
{
    (void)instance;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    if (!QFileInfo::exists(EnginePath()))
        return 0;
    // The engine's sandbox refuses to run as root; nobody else loses it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return 1;
}

__attribute__((visibility("default"))) const HtmlViewerApi *GetHtmlViewerApi()
{
    return &kApi;
}
}
