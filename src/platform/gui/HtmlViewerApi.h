#pragma once
// The C interface between the program and its HTML viewer module. The module
// exports "InitHTMLControl" (nonzero: the viewer can be used in this process)
// and "GetHtmlViewerApi" (the table below). Texts cross as UTF-16 with their
// length; a control lives as long as its window.

class QWidget;

extern "C" {

#define HTMLVIEWER_API_VERSION 1

struct HtmlViewerControl; // owned by the module

// What the control tells its host; context is handed back unchanged.
struct HtmlViewerNotices {
    void *context;
    void (*navigationCompleted)(void *context);
    // The link's target exactly as written in the page.
    void (*linkTapped)(void *context, const char16_t *href, int length);
    // A picture of the page is wanted: its source text and the cookie that
    // answers it (AnswerPicture or PictureFailed, now or later).
    void (*pictureWanted)(void *context, const char16_t *src, int length, int cookie);
};

struct HtmlViewerApi {
    int version;
    // A new control as a child window of parent, or null.
    HtmlViewerControl *(*create)(QWidget *parent, const HtmlViewerNotices *notices);
    QWidget *(*window)(HtmlViewerControl *control);
    void (*shrinkToFit)(HtmlViewerControl *control, int on);
    void (*clearType)(HtmlViewerControl *control, int on);
    void (*navigate)(HtmlViewerControl *control, const char16_t *url, int length);
    // Clear, add text (any number of times), end of source: the page is shown
    // at the end. Pages written this way have a private origin of their own.
    void (*clear)(HtmlViewerControl *control);
    void (*addText)(HtmlViewerControl *control, const char16_t *html, int length);
    void (*endOfSource)(HtmlViewerControl *control);
    // The picture for cookie, 32-bit ARGB pixels, copied by the control.
    void (*answerPicture)(HtmlViewerControl *control, int cookie, const unsigned char *argb32, int width,
                          int height, int bytesPerLine);
    void (*pictureFailed)(HtmlViewerControl *control, int cookie);
};

typedef int (*HtmlViewerInitFunction)(void *instance);
typedef const HtmlViewerApi *(*HtmlViewerApiFunction)(void);
}
