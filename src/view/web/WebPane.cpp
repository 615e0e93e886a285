#include "view/web/WebPane.h"

#include "platform/AppSettings.h"
#include "platform/gui/HtmlViewerLibrary.h"

#include <QWidget>

WebPane::WebPane(QWidget *host) : QObject(host), host_(host) {}

WebPane::~WebPane() = default;

bool WebPane::Show()
{
    if (!viewer_ && library_ && library_->IsLoaded()) {
        viewer_ = library_->CreateControl(host_);
        if (viewer_)
            Resize(host_->size());
    }
    if (viewer_)
        viewer_->show();
    return viewer_ != nullptr;
}

void WebPane::Hide()
{
    if (viewer_)
        viewer_->hide();
}

void WebPane::Resize(QSize hostSize)
{
    if (viewer_)
        viewer_->setGeometry(-1, -1, hostSize.width() + 2, hostSize.height() + 2);
}

void WebPane::OpenUrl(const QString &url)
{
    (void)url;
}

void WebPane::WriteHtml(const QString &html)
{
    (void)html;
}
