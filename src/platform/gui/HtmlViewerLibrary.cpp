/*
 * Loads the viewer module through QLibrary and publishes its interface pointer in api_ only after
 * every check has passed, so that one pointer doubles as the loaded flag.
 */
#include "platform/gui/HtmlViewerLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

QString HtmlViewerLibrary::DefaultPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/htmlview.so");
    if (QFileInfo::exists(beside))
        return beside;
    return dir + QStringLiteral("/../lib/quillow/htmlview.so");
}

bool HtmlViewerLibrary::Load(const QString &path)
{
    Unload();
    library_.setFileName(path);
    if (!library_.load())
        return false;
    auto init = reinterpret_cast<HtmlViewerInitFunction>(library_.resolve("InitHTMLControl"));
    auto get = reinterpret_cast<HtmlViewerApiFunction>(library_.resolve("GetHtmlViewerApi"));
    const HtmlViewerApi *api = get ? get() : nullptr;
    // Evaluated left to right, so init runs only once both exports have resolved and the interface
    // version matches.
    if (init && api && api->version == HTMLVIEWER_API_VERSION && init(QCoreApplication::instance()) != 0) {
        api_ = api;
        return true;
    }
    library_.unload();
    return false;
}

void HtmlViewerLibrary::Unload()
{
    api_ = nullptr;
    if (library_.isLoaded())
        library_.unload();
}
