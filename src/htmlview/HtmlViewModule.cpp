// Exports of the HTML viewer module, found by name after the program loads it.
#include "HtmlView.h"

#include <QApplication>

extern "C" {

// Nonzero when the viewer can be used in this process.
__attribute__((visibility("default"))) int InitHTMLControl(void *instance)
{
    (void)instance;
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr ? 1 : 0;
}

__attribute__((visibility("default"))) QWidget *CreateHTMLControl(QWidget *parent)
{
    return new HtmlView(parent);
}
}
