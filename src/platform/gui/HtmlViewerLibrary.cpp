/*
 * Finds the viewer module, loads it and publishes its function table only after its checks pass;
 * an earlier mapping just holds a dlopen reference of its own.
 */
#include "platform/gui/HtmlViewerLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

QString HtmlViewerLibrary::DefaultPath()
{
    return DefaultPathIn(QCoreApplication::applicationDirPath());
}

QString HtmlViewerLibrary::DefaultPathIn(const QString &dir)
{
    const QString beside = dir + QStringLiteral("/htmlview.so");
    if (QFileInfo::exists(beside))
        return beside;
    // Returned unchecked: a missing module shows up as Load returning false.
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
    // The version is compared before init runs, so a module with another table version is not
    // initialised.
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

HtmlViewerMapping::~HtmlViewerMapping()
{
    if (handle_)
        dlclose(handle_);
}

void HtmlViewerMapping::Map(const QString &path)
{
    // A second call keeps the first mapping, whatever its path; after a failed dlopen, handle_ is
    // null and another call tries again.
    if (handle_)
        return;
    // As QLibrary maps it: lazy binding, symbols kept to the module.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
}
