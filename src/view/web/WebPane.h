#pragma once
#include "platform/gui/HtmlViewerApi.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

class HtmlViewerLibrary;
class QTimer;
class QWidget;
struct AppSettings;

// The web page mode of the schedule view: the HTML viewer window (made the
// first time the page is shown, one pixel beyond the view on each side, then
// kept), the page-load timeout and the busy cursor, the viewer's notices.
class WebPane : public QObject {
    Q_OBJECT
public:
    explicit WebPane(QWidget *host);
    ~WebPane() override;

    // The loaded viewer module, or null when it is not loaded.
    void SetLibrary(HtmlViewerLibrary *library) { library_ = library; }
    void SetSettings(const AppSettings *settings) { settings_ = settings; }

    // Shows the viewer, making it the first time; false when it cannot be made.
    bool Show();
    void Hide();
    bool HasViewer() const { return viewer_ != nullptr; }
    QWidget *Viewer() const { return viewer_; }
    // Keeps the viewer one pixel beyond the host on each side.
    void Resize(QSize hostSize);

    // The whole "open a web page" rule: the embedded viewer (asking the view
    // to switch to the web page first), the external browser, or the failure
    // message.
    void OpenUrl(const QString &url);
    // Clears the page and writes html into it (the About page).
    void WriteHtml(const QString &html);
    bool LoadIndicator() const { return loadIndicator_; }

    // How long a page may take before the timeout message (tests shorten it).
    static constexpr int kWebLoadTimeoutMs = 20000;
    void SetLoadTimeoutForTests(int milliseconds);

    // Called when the pane needs the view in its web page mode.
    std::function<void()> requestWebMode;

signals:
    // A link was tapped in the page: its href exactly as written.
    void LinkTapped(const QString &href);

private:
    const HtmlViewerApi *Api() const;
    // The embedded viewer is used: the module is loaded and the external
    // browser is not chosen.
    bool UsesViewer() const;
    void SetLoadIndicator(bool on);
    void NavigationCompleted();
    void LoadTimedOut();
    void PictureWanted(const QString &src, int cookie);

    QWidget *host_;
    QTimer *loadTimer_;
    HtmlViewerNotices notices_{};
    const HtmlViewerApi *api_ = nullptr; // of the module that made the viewer
    HtmlViewerControl *control_ = nullptr;
    QWidget *viewer_ = nullptr;
    HtmlViewerLibrary *library_ = nullptr;
    const AppSettings *settings_ = nullptr;
    bool loadIndicator_ = false;
};
