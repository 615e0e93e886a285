#pragma once
#include <QTextBrowser>

// The embedded HTML view: shows HTML text and reports tapped links and wanted
// pictures by the text written in the page.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);
};
