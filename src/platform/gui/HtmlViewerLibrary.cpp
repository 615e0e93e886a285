#include "platform/gui/HtmlViewerLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
using InitFunction = int (*)(void *);
using CreateFunction = QWidget *(*)(QWidget *);
} // namespace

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
    auto init = reinterpret_cast<InitFunction>(library_.resolve("InitHTMLControl"));
    if (init && init(QCoreApplication::instance()) != 0)
        return true;
    library_.unload();
    return false;
}

void HtmlViewerLibrary::Unload()
{
    if (library_.isLoaded())
        library_.unload();
}

QWidget *HtmlViewerLibrary::CreateControl(QWidget *parent)
{
    if (!library_.isLoaded())
        return nullptr;
    auto create = reinterpret_cast<CreateFunction>(library_.resolve("CreateHTMLControl"));
    return create ? create(parent) : nullptr;
}
