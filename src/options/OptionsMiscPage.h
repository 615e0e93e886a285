#pragma once
#include "options/OptionsPage.h"

#include <functional>

class DatabaseCatalogue;
class QGridLayout;
class QTreeWidget;
class QTreeWidgetItem;
class ScheduleDatabase;

// The "Storage" page: every database of the catalogue with its store and
// in-use mark, and the buttons that create, copy, delete, rename and choose
// the default database. Every action goes through the catalogue at once, so
// the page itself writes nothing on OK.
class COptionsMiscPage : public OptionsPage {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 116;
    static constexpr int kStorageWidth = 84;
    // A press this close to the list's left edge toggles the row's mark.
    static constexpr int kMarkZone = 12;
    enum Mark { InUse = 0, NotInUse = 1 };

    explicit COptionsMiscPage(DatabaseCatalogue *catalogue, QWidget *parent = nullptr);

    // Empties the list and adds one row per database, in catalogue order.
    void Fill();
    // The database of the selected row, or null.
    ScheduleDatabase *SelectedDatabase() const;
    // The sound for a tap on the default database's mark (the system's stop
    // sound unless replaced).
    void SetStopSound(std::function<void()> sound) { stopSound_ = std::move(sound); }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddButton(int id, int textId, void (COptionsMiscPage::*action)(), QGridLayout *grid, int index);
    ScheduleDatabase *DatabaseOf(const QTreeWidgetItem *item) const;
    void ToggleMark(QTreeWidgetItem *item);

    void OnNew();
    void OnCopy();
    void OnDelete();
    void OnSetDefault();
    void OnProperties();

    DatabaseCatalogue *catalogue_;
    QTreeWidget *list_;
    std::function<void()> stopSound_;
};
