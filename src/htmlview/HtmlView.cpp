/*
 * A text browser that reports clicked links without following them itself.
 */
#include "HtmlView.h"

HtmlView::HtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
}
