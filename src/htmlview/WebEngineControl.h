#pragma once
#include "platform/gui/HtmlViewerApi.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class QWebEngineView;
class ControlPage;

// One HTML viewer control on Qt WebEngine: a view with a private,
// off-the-record profile. Pages written by the host are shown under a private
// scheme whose pictures are asked of the host; the web is reached only over
// http and https.
class WebEngineControl : public QObject {
    Q_OBJECT
public:
    // The private scheme of pages written by the host, and their base.
    static constexpr char kScheme[] = "quillow-page";
    static QUrl PageBase();

    WebEngineControl(QWidget *parent, const HtmlViewerNotices &notices);
    ~WebEngineControl() override;

    QWidget *Window() const;
    void SetShrinkToFit(bool on) { shrinkToFit_ = on; }
    void SetClearType(bool on) { clearType_ = on; }
    void Navigate(const QString &url);
    void Clear();
    void AddText(const QString &html) { source_ += html; }
    void EndOfSource();
    void AnswerPicture(int cookie, const unsigned char *argb32, int width, int height, int bytesPerLine);
    void PictureFailed(int cookie);

    // Called by the page and the scheme handler.
    void LinkTapped(const QUrl &url);
    void PictureWanted(QWebEngineUrlRequestJob *job);
    bool ShowsOwnPage() const;

private:
    void LoadFinished(bool ok);
    void Shrink();

    HtmlViewerNotices notices_;
    QWebEngineProfile *profile_;
    QWebEngineView *view_;
    ControlPage *page_ = nullptr;
    QString source_;
    QHash<int, QPointer<QWebEngineUrlRequestJob>> jobs_;
    int nextCookie_ = 0;
    bool shrinkToFit_ = false;
    bool clearType_ = false;
};

// The href or src of a resolved address as the page wrote it: relative to the
// private base for the host's pages, the whole address otherwise.
QString AsWritten(const QUrl &url);
