#pragma once
#include <QDialog>
#include <QString>

class WebPane;
class QWidget;

// The About page: the logo (bitmap 1, served through the viewer's picture
// notice), the version, the support address as the MAILTO link and the Help
// link.
QString AboutPageHtml(const QString &supportAddress);

// Writes the About page into pane, replacing what it showed; false when the
// pane has no viewer.
bool ShowAboutPage(WebPane *pane);

// Acts on every keyword of target, in this order: "MAILTO" starts a mail to
// the support address, "HELP" opens the help. False when neither is found
// (the link is the viewer's own).
bool HandleAboutLink(const QString &target);

void ShowAboutDialog(QWidget *parent);

// "About..." in the view: the page in the web page mode when the embedded
// viewer is used, otherwise (or when no viewer can be made) the dialog.
template <class View>
void ShowAbout(View &view, bool useViewer)
{
    if (useViewer) {
        view.SetViewMode(View::WebPage);
        view.RefreshView(); // also when already there: the page is built anew
        if (ShowAboutPage(view.Web()))
            return;
    }
    ShowAboutDialog(&view);
}

// The About dialog: the program's icon, its name and what it is, its version
// (static text 1019).
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    enum { IDC_VERSION = 1019 };

protected:
    void showEvent(QShowEvent *event) override;
};
