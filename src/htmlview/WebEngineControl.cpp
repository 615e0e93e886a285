/*
 * Runs one HTML viewer on a Qt WebEngine page and passes its events to the host through the
 * callbacks in notices_. Text gathered in source_ is shown by EndOfSource under the private base
 * address, while Navigate loads an outside address. ControlPage decides whether a navigation goes
 * ahead, and PictureHandler turns requests under the private scheme into numbered jobs. Those wait
 * in jobs_ until the host settles them by cookie, and may vanish before that.
 */
#include "WebEngineControl.h"

#include <QBuffer>
#include <QImage>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {
bool IsWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
} // namespace

// Decides which navigations happen: the web over http(s), the host's own page
// when the host writes it, nothing else (no files, no other programs).
class ControlPage : public QWebEnginePage {
public:
    ControlPage(QWebEngineProfile *profile, WebEngineControl *control)
        : QWebEnginePage(profile, control), control_(control)
    {
    }
    // Armed by EndOfSource for a single load: setHtml arrives as a data: navigation, which is
    // otherwise refused in the main frame.
    bool expectingOwnPage = false;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Told before the decision below, so the host hears of a clicked link whether or not it
        // then loads.
        if (type == NavigationTypeLinkClicked)
            control_->LinkTapped(url);
        if (url.scheme() == QLatin1String("data") && isMainFrame && expectingOwnPage) {
            expectingOwnPage = false; // the host's text, as written by EndOfSource
            return true;
        }
        if (url.scheme() == QLatin1String(WebEngineControl::kScheme))
            return false; // links of the host's page are the host's to act on
        if (!isMainFrame)
            return url.scheme() != QLatin1String("file");
        return IsWebScheme(url.scheme());
    }

private:
    WebEngineControl *control_;
};

// Pictures of the host's page, asked of the host.
class PictureHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit PictureHandler(WebEngineControl *control) : QWebEngineUrlSchemeHandler(control), control_(control) {}
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // A page from the web must not get pictures from the host by naming the private scheme.
        if (!control_->ShowsOwnPage()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        control_->PictureWanted(job);
    }

private:
    WebEngineControl *control_;
};

QUrl WebEngineControl::PageBase()
{
    return QUrl(QStringLiteral("%1:/page/").arg(QLatin1String(kScheme)));
}

QString AsWritten(const QUrl &url)
{
    // Both sides use the fully encoded form, so the prefix test compares like with like. After the
    // base, img%201.png comes back as img 1.png; a private address outside the base is returned
    // whole.
    const QString base = WebEngineControl::PageBase().toString(QUrl::FullyEncoded);
    const QString full = url.toString(QUrl::FullyEncoded);
    if (url.scheme() == QLatin1String(WebEngineControl::kScheme) && full.startsWith(base))
        return QUrl::fromPercentEncoding(full.mid(base.size()).toUtf8());
    return url.toString();
}

WebEngineControl::WebEngineControl(QWidget *parent, const HtmlViewerNotices &notices)
    : QObject(parent), notices_(notices), profile_(new QWebEngineProfile(this)), view_(new QWebEngineView(parent))
{
    profile_->installUrlSchemeHandler(kScheme, new PictureHandler(this));
    page_ = new ControlPage(profile_, this);
    QWebEngineSettings *settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page_, &QWebEnginePage::loadFinished, this, &WebEngineControl::LoadFinished);
    // The view belongs to the parent widget, which may destroy it first; the null then turns the
    // delete in the destructor into a no-op.
    connect(view_, &QObject::destroyed, this, [this] { view_ = nullptr; });
}

WebEngineControl::~WebEngineControl()
{
    // No picture request may reach a page that is going: the handler goes
    // first, then the view and the page, before their profile.
    profile_->removeAllUrlSchemeHandlers();
    delete view_;
    ControlPage *page = page_;
    page_ = nullptr;
    delete page;
}

QWidget *WebEngineControl::Window() const
{
    return view_;
}

void WebEngineControl::Navigate(const QString &url)
{
    page_->expectingOwnPage = false;
    view_->setZoomFactor(1.0);
    page_->load(QUrl(url));
}

void WebEngineControl::Clear()
{
    source_.clear();
}

// The text stays in source_ afterwards, so a new page needs Clear before the next AddText, or it
// is appended to the old one.
void WebEngineControl::EndOfSource()
{
    page_->expectingOwnPage = true;
    page_->setHtml(source_, PageBase());
}

bool WebEngineControl::ShowsOwnPage() const
{
    return page_ && page_->url().scheme() == QLatin1String(kScheme);
}

void WebEngineControl::LinkTapped(const QUrl &url)
{
    const QString href = AsWritten(url);
    if (notices_.linkTapped)
        notices_.linkTapped(notices_.context, reinterpret_cast<const char16_t *>(href.utf16()), int(href.size()));
}

void WebEngineControl::PictureWanted(QWebEngineUrlRequestJob *job)
{
    const int cookie = ++nextCookie_;
    // Filed before the host is told, since the host may answer from within the callback and the
    // answer looks the job up here.
    jobs_.insert(cookie, job);
    const QString src = AsWritten(job->requestUrl());
    if (notices_.pictureWanted)
        notices_.pictureWanted(notices_.context, reinterpret_cast<const char16_t *>(src.utf16()), int(src.size()),
                               cookie);
    else
        PictureFailed(cookie);
}

void WebEngineControl::AnswerPicture(int cookie, const unsigned char *argb32, int width, int height, int bytesPerLine)
{
    // take removes the entry, so a second answer with the same cookie, or an unknown cookie, finds
    // a null pointer and does nothing.
    QPointer<QWebEngineUrlRequestJob> job = jobs_.take(cookie);
    if (!job)
        return; // the page went away meanwhile
    // Wraps the caller's pixels without copying; they are encoded before this method returns and
    // need to last just that long.
    const QImage image(argb32, width, height, bytesPerLine, QImage::Format_ARGB32);
    auto *buffer = new QBuffer(job);
    buffer->open(QIODevice::ReadWrite);
    image.save(buffer, "PNG");
    // Saving left the position at the end, from where the reply would read nothing.
    buffer->seek(0);
    job->reply("image/png", buffer);
}

void WebEngineControl::PictureFailed(int cookie)
{
    QPointer<QWebEngineUrlRequestJob> job = jobs_.take(cookie);
    if (job)
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void WebEngineControl::LoadFinished(bool ok)
{
    if (ok && shrinkToFit_ && !ShowsOwnPage())
        Shrink();
    if (notices_.navigationCompleted)
        notices_.navigationCompleted(notices_.context);
}

void WebEngineControl::Shrink()
{
    // Wide pages are zoomed out to the window's width, as far as the engine allows.
    QPointer<QWebEngineView> view = view_;
    page_->runJavaScript(QStringLiteral("document.documentElement.scrollWidth"), [view](const QVariant &width) {
        const double pageWidth = width.toDouble();
        if (!view || pageWidth <= 0)
            return;
        // A view 800 wide on a page 1600 wide gives 0.5; on one 4000 wide, 0.2 is raised to 0.25.
        // Pages that fit are not enlarged.
        const double factor = view->width() / pageWidth;
        if (factor < 1.0)
            view->setZoomFactor(std::max(0.25, factor));
    });
}
