/*
 * Drives the embedded HTML viewer through a table of functions and takes its notices back through
 * callbacks that carry the pane as their context pointer. An address passes WebAddress first, then
 * goes to the viewer or the external browser. A load in the viewer starts a timer and the busy
 * cursor, and completion or timeout ends both. Hide, Resize and WriteHtml do nothing until Show
 * has made the viewer.
 */
#include "view/web/WebPane.h"

#include "platform/AppSettings.h"
#include "platform/MessageBox.h"
#include "platform/gui/ExternalPrograms.h"
#include "platform/gui/HtmlViewerLibrary.h"
#include "res/StringIds.h"
#include "view/web/WebAddress.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
QString Text(const char16_t *text, int length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

const char16_t *Utf16(const QString &text)
{
    // The pointer leads into text's own buffer, so it may be used only while text lives unchanged.
    return reinterpret_cast<const char16_t *>(text.utf16());
}
} // namespace

WebPane::WebPane(QWidget *host) : QObject(host), host_(host), loadTimer_(new QTimer(this))
{
    loadTimer_->setSingleShot(true);
    loadTimer_->setInterval(kWebLoadTimeoutMs);
    connect(loadTimer_, &QTimer::timeout, this, &WebPane::LoadTimedOut);
    notices_.context = this;
    notices_.navigationCompleted = [](void *pane) { static_cast<WebPane *>(pane)->NavigationCompleted(); };
    notices_.linkTapped = [](void *pane, const char16_t *href, int length) {
        emit static_cast<WebPane *>(pane)->LinkTapped(Text(href, length));
    };
    notices_.pictureWanted = [](void *pane, const char16_t *src, int length, int cookie) {
        static_cast<WebPane *>(pane)->PictureWanted(Text(src, length), cookie);
    };
}

WebPane::~WebPane()
{
    // The override cursor belongs to the whole application, so a pane destroyed during a load must
    // take its own off.
    SetLoadIndicator(false);
}

const HtmlViewerApi *WebPane::Api() const
{
    return library_ ? library_->Api() : nullptr;
}

bool WebPane::Show()
{
    const HtmlViewerApi *api = Api();
    if (!viewer_ && api) {
        control_ = api->create(host_, &notices_);
        viewer_ = control_ ? api->window(control_) : nullptr;
        if (viewer_) {
            // Kept because Api() follows SetLibrary and may turn null later, while this control
            // still needs the table that made it.
            api_ = api;
            api_->shrinkToFit(control_, 1);
            api_->clearType(control_, settings_ && settings_->ClearType ? 1 : 0);
            Resize(host_->size());
        } else {
            control_ = nullptr;
        }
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

bool WebPane::UsesViewer() const
{
    return !(settings_ && settings_->ExternalWebBrowser) && Api() != nullptr;
}

void WebPane::OpenUrl(const QString &url)
{
    const WebAddress address = WebAddress::From(url);
    if (address.kind == WebAddress::Refused) {
        ShowMessage(IDS_ERR_OPERATION_FAILED, MsgIcon::Stop);
        return;
    }
    if (address.kind == WebAddress::Web && UsesViewer()) {
        if (requestWebMode)
            requestWebMode();
        // The request may have led to Show already. If there is still no viewer after this call,
        // control falls through to the failure message.
        if (!viewer_)
            Show();
        if (viewer_) {
            // Starting a running timer begins it again, so a second address gets its full time.
            loadTimer_->start();
            const QString target = address.url.toString(QUrl::FullyEncoded);
            api_->navigate(control_, Utf16(target), int(target.size()));
            SetLoadIndicator(true);
            return;
        }
    } else if (ExternalPrograms::OpenInBrowser(address.url)) {
        return;
    }
    ShowMessage(IDS_ERR_OPERATION_FAILED, MsgIcon::Stop);
}

void WebPane::WriteHtml(const QString &html)
{
    if (!viewer_)
        return;
    api_->clear(control_);
    api_->addText(control_, Utf16(html), int(html.size()));
    api_->endOfSource(control_);
}

void WebPane::SetLoadTimeoutForTests(int milliseconds)
{
    loadTimer_->setInterval(milliseconds);
}

void WebPane::SetLoadIndicator(bool on)
{
    // Qt stacks override cursors, and each one needs its own restore. Without this guard a second
    // load begun during the first would leave a busy cursor behind.
    if (on == loadIndicator_)
        return;
    loadIndicator_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WebPane::NavigationCompleted()
{
    loadTimer_->stop();
    SetLoadIndicator(false);
}

void WebPane::LoadTimedOut()
{
    if (!loadIndicator_)
        return;
    SetLoadIndicator(false);
    ShowMessage(IDS_ERR_WEB_TIMEOUT, MsgIcon::Warning);
}

void WebPane::PictureWanted(const QString &src, int cookie)
{
    if (!viewer_)
        return;
    // The source names a bitmap resource by its number (leading digits).
    int digits = 0;
    while (digits < src.size() && src.at(digits).isDigit())
        ++digits;
    // "12.bmp" gives 12 and so bitmap-12.png. No digits, or too many for an int, give 0, which
    // ends as a failure.
    const int number = src.left(digits).toInt();
    QImage bitmap;
    if (number > 0)
        bitmap = QImage(QStringLiteral(":/bitmaps/bitmap-%1.png").arg(number));
    if (!bitmap.isNull() && bitmap.width() > 0 && bitmap.height() > 0) {
        // One fixed pixel format for the viewer, whatever the file holds. The bits belong to
        // bitmap and last only until this method returns.
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
        api_->answerPicture(control_, cookie, bitmap.constBits(), bitmap.width(), bitmap.height(),
                            int(bitmap.bytesPerLine()));
        return;
    }
    // Told later, as the viewer expects of a failure.
    QTimer::singleShot(0, this, [this, cookie] {
        // Asked again because this runs in a later turn of the event loop. With the pane as
        // context, the call is dropped if the pane is destroyed first.
        if (viewer_)
            api_->pictureFailed(control_, cookie);
    });
}
