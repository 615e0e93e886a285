/*
 * Shows the program's name, version and support address, either as a page in the web pane or as a
 * modal dialog. The page's links carry the keywords MAILTO and HELP, which HandleAboutLink looks
 * for when a link is followed, so the two must change together.
 */
#include "app/About.h"

#include "app/Help.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "platform/gui/ExternalPrograms.h"
#include "res/StringIds.h"
#include "view/web/WebPane.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

QString AboutPageHtml(const QString &supportAddress)
{
    // Every inserted text is escaped for HTML. Passing all five to one arg call keeps a percent
    // sign and digit inside one text from being taken for a placeholder.
    return QStringLiteral("<HTML><BODY BGCOLOR=\"white\"><IMG SRC=\"1\"><BR>%1%2<BR>"
                          "<BR>%3<A HREF=\"MAILTO\">%4</A>.<BR>"
                          " [<A HREF=\"HELP\">%5</A>]</BODY></HTML>")
        .arg(LoadString(IDS_ABOUT_PAGE_TITLE).toHtmlEscaped(), LoadString(IDS_VERSION).toHtmlEscaped(),
             LoadString(IDS_ABOUT_PAGE_SUPPORT).toHtmlEscaped(), supportAddress.toHtmlEscaped(),
             LoadString(IDS_ABOUT_PAGE_HELP).toHtmlEscaped());
}

bool ShowAboutPage(WebPane *pane)
{
    // The false result makes ShowAbout fall back to the dialog.
    if (!pane || !pane->HasViewer())
        return false;
    pane->WriteHtml(AboutPageHtml(ReadTextSetting(Setting::SupportAddress)));
    return true;
}

bool HandleAboutLink(const QString &target)
{
    bool acted = false;
    if (target.contains(QLatin1String("MAILTO"))) {
        // A failure to start the mail program is not reported.
        ExternalPrograms::StartMail(ReadTextSetting(Setting::SupportAddress), LoadString(IDS_SUPPORT_MAIL_SUBJECT));
        acted = true;
    }
    if (target.contains(QLatin1String("HELP"))) {
        ShowHelp();
        acted = true;
    }
    return acted;
}

void ShowAboutDialog(QWidget *parent)
{
    CAboutDlg dialog(parent);
    dialog.exec();
}

// The version label stays empty here; showEvent fills it, finding it by the object name set below.
CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_ABOUT_CAPTION));
    auto *layout = new QGridLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/app-32.png")));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(new QLabel(LoadString(IDS_ABOUT_PRODUCT), this), 0, 1, 1, 2);
    layout->addWidget(new QLabel(LoadString(IDS_ABOUT_VERSION_LABEL), this), 1, 1);
    auto *version = new QLabel(this);
    version->setObjectName(QString::number(IDC_VERSION));
    layout->addWidget(version, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 3);
}

void CAboutDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres on the parent's top-level window. With an owner of 240x320 at (0,0) and a dialog of
    // 100x80, the corner goes to (119,159) - (49,39) = (70,120).
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    findChild<QLabel *>(QString::number(IDC_VERSION))->setText(LoadString(IDS_VERSION));
}
