#pragma once
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryFile;
class UrlReader;

// Control ids of dialog 165; each control's objectName is its id.
enum DownloadControlId : int {
    IDC_DL_BUTTON_1 = 1, // "Download", then "OK"
    IDC_DL_BUTTON_2 = 2, // "Cancel"
    IDC_DL_URL = 1062,
    IDC_DL_PROGRESS = 1064,
    IDC_DL_STATUS = 1065,
};

// Dialog 165 "Download database": fetches a schedule file from a web or FTP
// address into the documents folder. The transfer runs on a worker thread;
// meanwhile the dialog repaints and only Cancel, which aborts it, takes input.
class DownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit DownloadDialog(std::function<void()> rebuildCatalogue, QWidget *parent = nullptr);
    ~DownloadDialog() override;

    void LoadUrlHistory();
    void DownloadToFile();
    bool IsDone() const { return done_; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void OnButton1();
    bool PickedFromList() const;
    void SetBusy(bool busy);
    void ShowStatus(const QString &text);
    void ShowProgressBar();

    // The steps of DownloadToFile; false stops it, the user having been told.
    bool Fetch(UrlReader &reader);
    bool OpenUrl(UrlReader &reader);
    bool ChooseTarget(QString *target, bool *replace);
    bool Transfer(UrlReader &reader, QTemporaryFile &temp);
    bool PutInPlace(QTemporaryFile &temp, const QString &target, bool replace);
    void Succeed();

    std::function<void()> rebuildCatalogue_;
    QComboBox *url_;
    QPushButton *button1_;
    QPushButton *button2_;
    QProgressBar *progress_;
    QLabel *status_;
    QLabel *subtitle_;

    QString urlText_;
    bool done_ = false;
    bool busy_ = false;
    bool cancelled_ = false;
    UrlReader *reader_ = nullptr; // while a transfer runs
};

// Runs the dialog modally; rebuildCatalogue is called after a download.
void ShowDownloadDialog(QWidget *parent, std::function<void()> rebuildCatalogue);
