/*
 * Shows the catalogue's databases as rows and turns button clicks and taps on a row's mark into
 * catalogue calls. A button's handler runs its action and then refills the whole list, while a tap
 * changes just the tapped row. Rows hold a database's plain name rather than a pointer, and
 * DatabaseOf looks it up in the catalogue when it is needed. The mark travels as an image index
 * from Fill or ToggleMark through the item to the delegate that draws it. A null catalogue gives
 * an empty list and buttons that do nothing but refill it.
 */
#include "options/OptionsMiscPage.h"

#include "model/ScheduleDatabase.h"
#include "options/OptionsControlIds.h"
#include "options/StorageListDelegate.h"
#include "platform/StringTable.h"
#include "platform/gui/Shell.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The wait cursor for the lifetime of the object.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore
    // twice.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Bitmaps 165 (in use) and 164 (not in use), white being transparent.
std::array<QPixmap, 2> LoadMarks()
{
    std::array<QPixmap, 2> marks;
    // In the order of the Mark enum: slot InUse (0) gets bitmap 165 and slot NotInUse (1) gets
    // 164. The delegate picks the image by this index.
    const int ids[] = {165, 164};
    for (size_t i = 0; i < marks.size(); ++i) {
        QPixmap mark = QPixmap::fromImage(QImage(QStringLiteral(":/bitmaps/bitmap-%1.png").arg(ids[i])));
        // A bitmap that cannot be loaded stays in its slot as a null pixmap, so the other one
        // keeps its index.
        if (!mark.isNull())
            mark.setMask(mark.createMaskFromColor(Qt::white, Qt::MaskInColor));
        marks[i] = mark;
    }
    return marks;
}

// The display name without the default's bullet, so that a name that
// itself starts with one is still found.
constexpr int kNameRole = Qt::UserRole + 2;

} // namespace

COptionsMiscPage::COptionsMiscPage(DatabaseCatalogue *catalogue, QWidget *parent)
    : OptionsPage(IDS_OPT_PAGE_STORAGE, IDS_OPT_DESC_STORAGE, parent), catalogue_(catalogue)
{
    list_ = new QTreeWidget(this);
    list_->setObjectName(QString::number(IDC_DATABASE_LIST));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A one-pixel frame, so that the marks lie within the toggling zone.
    list_->setFrameStyle(QFrame::Box | QFrame::Plain);
    list_->setLineWidth(1);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    // A scroll area's mouse events go to its viewport, so a filter on the list itself would not
    // see the presses.
    list_->viewport()->installEventFilter(this);
    Body()->addWidget(list_, 1);

    auto *buttons = new QGridLayout;
    AddButton(IDC_NEW_DATABASE, IDS_STORAGE_NEW, &COptionsMiscPage::OnNew, buttons, 0);
    AddButton(IDC_COPY_DATABASE, IDS_STORAGE_COPY, &COptionsMiscPage::OnCopy, buttons, 1);
    AddButton(IDC_DELETE_DATABASE, IDS_STORAGE_DELETE, &COptionsMiscPage::OnDelete, buttons, 2);
    AddButton(IDC_SET_DEFAULT, IDS_STORAGE_SET_DEFAULT, &COptionsMiscPage::OnSetDefault, buttons, 3);
    AddButton(IDC_DATABASE_PROPERTIES, IDS_STORAGE_PROPERTIES, &COptionsMiscPage::OnProperties, buttons, 4);
    Body()->addLayout(buttons);
}

void COptionsMiscPage::AddButton(int id, int textId, void (COptionsMiscPage::*action)(), QGridLayout *grid,
                                 int index)
{
    auto *button = new QPushButton(LoadString(textId), this);
    button->setObjectName(QString::number(id));
    // Push buttons in a dialog are auto-default, so Enter could press this one instead of the
    // sheet's default button.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    // Three buttons to a row: index 2 lands in row 0, column 2, and index 4 in row 1, column 1.
    grid->addWidget(button, index / 3, index % 3);
}

void COptionsMiscPage::OnInitDialog()
{
    // A view does not take ownership of its delegate, so the list is made the parent to delete it.
    auto *delegate = new StorageListDelegate(LoadMarks(), list_);
    Shell::LowerInputPanel(this);
    list_->setAllColumnsShowFocus(true);
    list_->setItemDelegateForColumn(0, delegate);
    list_->setHeaderLabels({LoadString(IDS_STORAGE_COLUMN_NAME), LoadString(IDS_STORAGE_COLUMN_STORAGE)});
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, kNameWidth);
    list_->setColumnWidth(1, kStorageWidth);
    Fill();
    list_->setFocus();
}

void COptionsMiscPage::Fill()
{
    WaitCursor wait;
    // Deletes the items and drops the selection, so handlers fetch the selected database before
    // they call Fill.
    list_->clear();
    if (!catalogue_)
        return;
    const ScheduleDatabase *defaultDb = catalogue_->DefaultDatabase();
    for (const ScheduleDatabase *db : catalogue_->Databases()) {
        const QString name = db->GetDisplayName();
        auto *item = new QTreeWidgetItem(list_);
        // Only the visible text carries the default's mark; lookups use the name stored under
        // kNameRole below.
        item->setText(0, db == defaultDb ? LoadString(IDS_STORAGE_DEFAULT_MARK) + name : name);
        item->setData(0, kNameRole, name);
        item->setText(1, db->GetStoreKindName());
        item->setData(0, StorageListDelegate::kImageRole, db->active ? InUse : NotInUse);
    }
}

// Null for a null item, which is what a press below the last row yields, and for a null catalogue.
ScheduleDatabase *COptionsMiscPage::DatabaseOf(const QTreeWidgetItem *item) const
{
    if (!item || !catalogue_)
        return nullptr;
    return catalogue_->FindDatabase(item->data(0, kNameRole).toString());
}

ScheduleDatabase *COptionsMiscPage::SelectedDatabase() const
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    return selected.isEmpty() ? nullptr : DatabaseOf(selected.first());
}

bool COptionsMiscPage::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a quick pair arrives as a double click, so without that type every other
    // fast tap on a mark would be lost.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == list_->viewport() && press) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        // The zone is measured from the list's outer edge, frame included. With the one-pixel
        // frame and an unscrolled list, an 11-pixel mark covers x = 1 to 11, all below kMarkZone
        // (12). itemAt, in contrast, takes the viewport's own coordinates.
        if (mouse->button() == Qt::LeftButton && list_->viewport()->mapTo(list_, point).x() < kMarkZone)
            ToggleMark(list_->itemAt(point));
    }
    // The list then selects the row as usual.
    return OptionsPage::eventFilter(watched, event);
}

void COptionsMiscPage::ToggleMark(QTreeWidgetItem *item)
{
    ScheduleDatabase *db = DatabaseOf(item);
    if (!db)
        return;
    const int image = item->data(0, StorageListDelegate::kImageRole).toInt();
    // Switching on is always allowed, switching off only for a database that is not the default.
    // An unused default can thus be put in use, but a used one goes to the sound below.
    if (image == NotInUse || db != catalogue_->DefaultDatabase()) {
        WaitCursor wait;
        catalogue_->SetDatabaseActive(db, image == NotInUse);
        // Changing the one item, instead of calling Fill, keeps the selection and the scroll
        // position.
        item->setData(0, StorageListDelegate::kImageRole, image == NotInUse ? InUse : NotInUse);
    } else {
        // The default database stays in use.
        if (stopSound_)
            stopSound_();
        else
            QApplication::beep();
    }
}

void COptionsMiscPage::OnNew()
{
    if (catalogue_)
        catalogue_->NewDatabase(this);
    Fill();
}

void COptionsMiscPage::OnCopy()
{
    if (catalogue_)
        catalogue_->CopyDatabase(this);
    Fill();
}

void COptionsMiscPage::OnDelete()
{
    // SelectedDatabase also returns null without a catalogue, so a non-null result makes
    // catalogue_ usable here.
    if (ScheduleDatabase *db = SelectedDatabase())
        catalogue_->DeleteDatabase(db);
    Fill();
}

void COptionsMiscPage::OnSetDefault()
{
    if (ScheduleDatabase *db = SelectedDatabase())
        catalogue_->SetDefaultDatabase(db);
    Fill();
}

void COptionsMiscPage::OnProperties()
{
    // Unlike deleting or setting the default, this goes to the catalogue even with no row
    // selected, passing a null database.
    if (catalogue_)
        catalogue_->EditDatabaseProperties(this, SelectedDatabase());
    Fill();
}
