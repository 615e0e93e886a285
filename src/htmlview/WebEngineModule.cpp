// The engine half of the viewer module: loaded by the module itself when the
// first control is made, so that the program's start pays nothing for it.
#include "WebEngineControl.h"

#include <QWidget>

// Exported by Qt WebEngine for the application's start; a library loaded after
// the application object must make the call itself (the engine's own start-up
// hook only warns then), or the engine finds no shared graphics context.
namespace QtWebEngineCore {
void initialize();
}

namespace {
void InitializeEngine()
{
    static const bool done = (QtWebEngineCore::initialize(), true);
    (void)done;
}

WebEngineControl *Of(HtmlViewerControl *control)
{
    return reinterpret_cast<WebEngineControl *>(control);
}

QString Text(const char16_t *text, int length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

const HtmlViewerApi kApi = {
    HTMLVIEWER_API_VERSION,
    [](QWidget *parent, const HtmlViewerNotices *notices) {
        InitializeEngine();
        return reinterpret_cast<HtmlViewerControl *>(new WebEngineControl(parent, *notices));
    },
    [](HtmlViewerControl *c) { return Of(c)->Window(); },
    [](HtmlViewerControl *c, int on) { Of(c)->SetShrinkToFit(on != 0); },
    [](HtmlViewerControl *c, int on) { Of(c)->SetClearType(on != 0); },
    [](HtmlViewerControl *c, const char16_t *url, int length) { Of(c)->Navigate(Text(url, length)); },
    [](HtmlViewerControl *c) { Of(c)->Clear(); },
    [](HtmlViewerControl *c, const char16_t *html, int length) { Of(c)->AddText(Text(html, length)); },
    [](HtmlViewerControl *c) { Of(c)->EndOfSource(); },
    [](HtmlViewerControl *c, int cookie, const unsigned char *argb32, int width, int height, int bytesPerLine) {
        Of(c)->AnswerPicture(cookie, argb32, width, height, bytesPerLine);
    },
    [](HtmlViewerControl *c, int cookie) { Of(c)->PictureFailed(cookie); },
};
} // namespace

extern "C" __attribute__((visibility("default"))) const HtmlViewerApi *GetHtmlViewerEngine()
{
    return &kApi;
}
