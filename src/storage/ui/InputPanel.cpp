/*
 * Asks Qt's input method to show, without moving the focus.
 */
#include "storage/ui/InputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>

void RaiseInputPanel()
{
    QGuiApplication::inputMethod()->show();
}
