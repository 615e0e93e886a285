/*
 * Downloads a schedule file from an address into the documents folder, with a dialog that stays
 * usable meanwhile. DownloadToFile() drives it: Fetch() opens the address, settles the target
 * name, copies into a temporary file, checks that it loads and moves it into place, after which
 * Succeed() has the catalogue rebuilt. Opening and copying run on a worker thread while this
 * thread handles events, so busy_, cancelled_ and reader_ link the Cancel button to a transfer in
 * progress. Widgets are touched on the dialog's thread alone.
 */
#include "download/DownloadDialog.h"

#include "download/BackgroundTask.h"
#include "download/DownloadFileName.h"
#include "download/DownloadTransfer.h"
#include "download/SystemError.h"
#include "download/UrlHistory.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gui/DialogHeader.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Shell.h"
#include "platform/net/UrlReader.h"
#include "res/StringIds.h"
#include "storage/DocumentsFolder.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// PaintDialogHeader draws the subtitle from y = 28, wrapped to the width.
constexpr int kSubtitleTop = 28;
constexpr int kHeaderGap = 6;

// An id of 0 leaves the label without an object name.
QLabel *Label(const QString &text, QWidget *parent, int id = 0)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

QPushButton *Button(int textId, int id, QWidget *parent)
{
    auto *button = new QPushButton(LoadString(textId), parent);
    button->setObjectName(QString::number(id));
    return button;
}

// Whether the file is a document the catalogue will load as a database.
bool IsScheduleFile(const QString &path)
{
    // The parsed document is dropped; what counts is whether it could be loaded.
    pugi::xml_document document;
    return LoadDocumentFile(path, document);
}

// Moves a finished download to its name; without replace an existing file is
// never touched, even one that appeared during the transfer.
int MoveFile(const QByteArray &from, const QByteArray &to, bool replace)
{
    // rename() swaps the new file in as one step, so the name refers to the old file or the new
    // one at any moment. The result is 0 or an errno value.
    if (replace)
        return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean that the kernel or file system lacks the call or its flag. Others, such
    // as EEXIST for a name already taken, are real failures and are returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails as well when the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

DownloadDialog::DownloadDialog(std::function<void()> rebuildCatalogue, QWidget *parent)
    : QDialog(parent), rebuildCatalogue_(std::move(rebuildCatalogue))
{
    setWindowTitle(LoadString(IDS_DL_CAPTION));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, kSubtitleTop + kHeaderGap, 8, 8);

    // Stays hidden as a widget; resizeEvent() reads its text to measure the room the header takes.
    subtitle_ = Label(LoadString(IDS_DL_SUBTITLE), this, kDialogHeaderStatic);
    subtitle_->hide();
    const QString folder = DocumentsFolder();
    layout->addWidget(Label(LoadString(IDS_DL_INTRO).replace(QStringLiteral("%s"), folder), this));
    layout->addWidget(Label(LoadString(IDS_DL_URL_LABEL), this));

    url_ = new QComboBox(this);
    url_->setObjectName(QString::number(IDC_DL_URL));
    url_->setEditable(true);
    // The combo box must not add typed text by itself; DownloadToFile() passes new addresses to
    // the history.
    url_->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(url_);

    // The progress bar takes the status line's place during the transfer.
    auto *place = new QGridLayout;
    status_ = Label(QString(), this, IDC_DL_STATUS);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(IDC_DL_PROGRESS));
    progress_->setTextVisible(false);
    progress_->hide();
    place->addWidget(status_, 0, 0);
    place->addWidget(progress_, 0, 0);
    layout->addLayout(place);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    button1_ = Button(IDS_DL_BUTTON_DOWNLOAD, IDC_DL_BUTTON_1, this);
    button1_->setDefault(true);
    button2_ = Button(IDS_DL_BUTTON_CANCEL, IDC_DL_BUTTON_2, this);
    buttons->addStretch();
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    layout->addLayout(buttons);

    connect(button1_, &QPushButton::clicked, this, &DownloadDialog::OnButton1);
    // Escape and closing the window reach the same reject(), so they follow the rules for a
    // running transfer too.
    connect(button2_, &QPushButton::clicked, this, &DownloadDialog::reject);
    LoadUrlHistory();
}

DownloadDialog::~DownloadDialog() = default;

void DownloadDialog::LoadUrlHistory()
{
    QStringList urls = UrlHistoryEntries();
    // The list is sorted as a sorted drop-down list sorts: ignoring case.
    std::stable_sort(urls.begin(), urls.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    url_->clear();
    url_->addItems(urls);
    // No entry counts as picked at first, which PickedFromList() relies on.
    url_->setCurrentIndex(-1);
    url_->setEditText(QString());
}

void DownloadDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Shell::RaiseInputPanel(this);
}

void DownloadDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The controls start below the header's subtitle, however it wraps.
    const QFontMetrics metrics(Fonts::ByCharHeight(11));
    // The 16 are the left and right margins of 8 each; the lower bound of 1 keeps the rectangle
    // valid in a very narrow window.
    const QRect text = metrics.boundingRect(QRect(0, 0, std::max(1, width() - 16), 1000),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_->text());
    // A subtitle 13 pixels high gives 28 + 13 + 6 = 47.
    const int top = kSubtitleTop + text.height() + kHeaderGap;
    QMargins margins = layout()->contentsMargins();
    // This ends the recursion: resize() below brings another resize event with the same width,
    // hence the same top.
    if (margins.top() == top)
        return;
    margins.setTop(top);
    layout()->setContentsMargins(margins);
    const int needed = layout()->totalHeightForWidth(width());
    // The dialog grows when the wrapped text needs more height but is not shrunk again here.
    if (needed > height())
        resize(width(), needed);
}

void DownloadDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    PaintDialogHeader(this, painter);
}

// The button has two roles: it starts the download, and once Succeed() has set done_ it closes the
// dialog.
void DownloadDialog::OnButton1()
{
    if (done_)
        accept();
    else
        DownloadToFile();
}

void DownloadDialog::reject()
{
    // While busy, Fetch() is still on the stack with a reader and a temporary file, so closing is
    // put off and DownloadToFile() does it after the cleanup.
    if (busy_) {
        // The transfer ends at its next step; the dialog closes after it.
        cancelled_ = true;
        if (reader_)
            reader_->Abort();
        return;
    }
    QDialog::reject();
}

// Editing the text of an editable combo box can leave the current index on the entry picked
// before, so the text is compared as well.
bool DownloadDialog::PickedFromList() const
{
    const int index = url_->currentIndex();
    return index >= 0 && url_->itemText(index) == url_->currentText();
}

void DownloadDialog::SetBusy(bool busy)
{
    busy_ = busy;
    url_->setEnabled(!busy);
    button1_->setEnabled(!busy);
}

void DownloadDialog::ShowStatus(const QString &text)
{
    progress_->hide();
    status_->setText(text);
    status_->show();
    // Painted at once, so the text is visible before the work that follows begins.
    status_->repaint();
}

void DownloadDialog::ShowProgressBar()
{
    status_->hide();
    // The scale for the values that Transfer() takes from DownloadTransfer::Position().
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->show();
}

void DownloadDialog::DownloadToFile()
{
    if (busy_)
        return;
    // Copied out of the combo box so that the worker thread reads a plain string and not a widget.
    urlText_ = url_->currentText();
    if (!PickedFromList())
        AddUrlToHistory(urlText_);
    ShowStatus(LoadString(IDS_DL_CONTACTING));

    cancelled_ = false;
    SetBusy(true);
    UrlReader reader;
    // Points to a local object, so it is cleared right after Fetch() and before the reader is
    // destroyed.
    reader_ = &reader;
    const bool ok = Fetch(reader);
    reader_ = nullptr;
    SetBusy(false);

    if (cancelled_) {
        // Carries out the close that reject() put off; the base version is called because the
        // override is meant for the user's request.
        QDialog::reject();
        return;
    }
    // After a failure, showing the unchanged text again brings the status line back in place of
    // the progress bar.
    if (ok)
        Succeed();
    else
        ShowStatus(status_->text());
}

// Opening comes first, so the user isn't asked about replacing a file for an address that can't be
// reached. Each failing step reports its own problem, and false tells the caller just that no file
// was installed.
bool DownloadDialog::Fetch(UrlReader &reader)
{
    QString target;
    bool replace = false;
    if (!OpenUrl(reader) || !ChooseTarget(&target, &replace))
        return false;
    // An announced size over the limit ends the download before a file is made; Transfer() also
    // handles a copy that turns out too large on the way.
    if (reader.Size() > DownloadTransfer::kMaxBytes) {
        ShowMessage(IDS_DL_ERR_TOO_LARGE, MsgIcon::Stop);
        return false;
    }
    // The download goes to a hidden file beside its target (not "*.xml", so
    // the catalogue never takes it for a database) and replaces the target
    // only once complete and readable.
    QTemporaryFile temp(DocumentsFolder() + QDir::separator() + QStringLiteral(".download-XXXXXX.part"));
    if (!temp.open()) {
        ShowSystemError(temp.errorString());
        return false;
    }
    // QTemporaryFile creates its file for the owner alone, and a rename keeps the permissions, so
    // they are widened here for the final file.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return Transfer(reader, temp) && PutInPlace(temp, target, replace);
}

bool DownloadDialog::OpenUrl(UrlReader &reader)
{
    bool opened = false;
    // The worker writes opened, and it is read after RunInBackground() has joined that thread, so
    // it needs no lock.
    RunInBackground([&] { opened = reader.Open(urlText_); });
    // A cancelled attempt ends without a message, since the user asked for it.
    if (cancelled_)
        return false;
    if (opened)
        return true;
    if (!reader.ServerRefused())
        ShowSystemError(reader.ErrorText());
    else if (!reader.LastResponseText().isEmpty())
        ShowMessage(reader.LastResponseText(), MsgIcon::Stop);
    return false;
}

// Returns true when the target may be written. *replace records that the name was taken and the
// user agreed; it stays false for a free name, and MoveFile() then refuses if a file has appeared
// since.
bool DownloadDialog::ChooseTarget(QString *target, bool *replace)
{
    const DownloadFileName file = FileNameFromUrl(urlText_);
    if (file.name.isEmpty()) {
        ShowMessage(file.errorId, MsgIcon::Stop);
        return false;
    }
    if (!EnsureDocumentsFolder()) {
        ShowSystemErrorCode(errno);
        return false;
    }
    *target = DocumentsFolder() + QDir::separator() + file.name;
    // exists() follows links and is false for one whose target is gone, so links are tested
    // separately to catch such a name as taken.
    const QFileInfo info(*target);
    *replace = info.exists() || info.isSymLink();
    if (!*replace)
        return true;
    const QString question = LoadString(IDS_ASK_REPLACE_FILE).replace(QStringLiteral("%s"), *target);
    return ShowMessage(question, MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes;
}

bool DownloadDialog::Transfer(UrlReader &reader, QTemporaryFile &temp)
{
    using DownloadTransfer::Result;
    const qint64 total = DownloadTransfer::TotalFor(reader.Size());
    ShowProgressBar();

    // The worker updates this while the tick reads it, hence the atomic; relaxed order is enough
    // for a progress display. The plain variables below are read after the join.
    std::atomic<qint64> done{0};
    Result result;
    bool written = false;
    bool valid = false;
    RunInBackground(
        [&] {
            result = DownloadTransfer::Copy(reader, temp, total, &done);
            if (result.status != Result::Done)
                return;
            // flush() empties Qt's buffer and fsync() puts the data on disk. Both precede the
            // check, which reads the file by name, and the rename, so that a crash can't leave the
            // final name on an incomplete file.
            written = temp.flush() && ::fsync(temp.handle()) == 0;
            valid = written && IsScheduleFile(temp.fileName());
        },
        [&] { progress_->setValue(DownloadTransfer::Position(done.load(std::memory_order_relaxed), total)); });
    // The last tick may have missed the end of the copy, so the bar is set once more from the
    // final count.
    progress_->setValue(DownloadTransfer::Position(result.done, total));

    if (cancelled_ || result.status == Result::Aborted)
        return false;
    // The order follows the stages: written and valid mean something once the copy is done, so its
    // failures are reported first.
    if (result.status == Result::ReadFailed || result.status == Result::WriteFailed)
        ShowSystemError(result.errorText);
    else if (result.status == Result::TooLarge)
        ShowMessage(IDS_DL_ERR_TOO_LARGE, MsgIcon::Stop);
    else if (!written)
        ShowSystemError(temp.errorString());
    else if (!valid)
        ShowMessage(IDS_DL_ERR_NOT_SCHEDULE, MsgIcon::Stop);
    return result.status == Result::Done && written && valid;
}

bool DownloadDialog::PutInPlace(QTemporaryFile &temp, const QString &target, bool replace)
{
    temp.close();
    const int error = MoveFile(QFile::encodeName(temp.fileName()), QFile::encodeName(target), replace);
    if (error != 0) {
        ShowSystemErrorCode(error);
        return false;
    }
    // The file now has its final name and must outlive this object. After a failed move the
    // removal stays on, and the temporary file is deleted when Fetch() returns.
    temp.setAutoRemove(false);
    return true;
}

void DownloadDialog::Succeed()
{
    ShowStatus(LoadString(IDS_DL_SUCCESS));
    button1_->setText(LoadString(IDS_DL_BUTTON_OK));
    // Called with the new file already in place, so the rebuild can find it.
    if (rebuildCatalogue_)
        rebuildCatalogue_();
    done_ = true;
}

void ShowDownloadDialog(QWidget *parent, std::function<void()> rebuildCatalogue)
{
    DownloadDialog dialog(std::move(rebuildCatalogue), parent);
    // Blocks until the dialog is closed.
    dialog.exec();
}
