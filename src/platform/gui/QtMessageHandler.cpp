/*
 * Turns message requests into modal QMessageBox dialogs and registers that function as the message
 * handler.
 */
#include "platform/gui/QtMessageHandler.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon IconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::None: break;
    }
    // Reached by None and by a value outside the enumeration alike.
    return QMessageBox::NoIcon;
}

MsgAnswer Show(const QString &text, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(IconOf(icon), QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (buttons == MsgButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        // The result of exec is not looked at: however the box is closed, the answer is Ok.
        return MsgAnswer::Ok;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(buttons == MsgButtons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
    // Escape counts as the No button here, so dismissing the box never gives Yes.
    return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

} // namespace

void InstallQtMessageHandler()
{
    SetMessageHandler(&Show);
}
