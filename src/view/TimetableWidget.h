#pragma once
#include "view/TimetableBlock.h"
#include "view/TimetableBlocks.h"
#include "view/TimetableLayout.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class Lecture;
class ScheduleDatabase;
struct AppSettings;

// The week timetable: painted into a retained bitmap, tapped to select a
// lecture, held to open the lecture's context menu.
class TimetableWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimetableWidget(QWidget *parent = nullptr);
    ~TimetableWidget() override;

    QSize sizeHint() const override { return {TimetableLayout::kBitmapWidth, TimetableLayout::kBitmapHeight}; }

    void SetSettings(const AppSettings *settings);
    void SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source);

    // Brings the blocks and their layout up to date with the databases and
    // the settings (laid out again only when a block moved or a setting that
    // places blocks changed), so that hit testing never sees stale blocks.
    void BuildBlocks();
    void SelectLecture(Lecture *lecture);
    // The selected lecture while it still lives in an active database.
    Lecture *SelectedLecture() const;
    // Empties the block list and the selection; called before the databases
    // are destroyed and reloaded.
    void ClearSelection();

    // Paints the picture as it stands on a thread of its own, for the next
    // paint to show: the window's first paint, while the window is shown.
    // Only for a week of many blocks, and where text is not smoothed (the
    // screen and a picture smooth it differently); any change before that
    // paint drops it.
    void PaintAhead();
    // Whether a picture painted ahead waits for the next paint.
    bool HasPictureAhead() const { return ahead_ != nullptr; }

    const std::vector<TimetableBlock> &Blocks() const { return cache_.Blocks(); }
    const TimetableLayout &Layout() const { return cache_.Layout(); }

    // Where a command chosen in the context menu goes; the caller queues it.
    std::function<void(int)> postCommand;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const AppSettings &Settings() const;
    std::vector<ScheduleDatabase *> Databases() const;
    bool IsLive(const Lecture *lecture) const;
    void DropStaleSelection();
    // Selects the block under p; on a hold (asked of the shell unless the
    // gesture is one already) opens the block's context menu.
    void Press(QPoint devicePoint, bool alreadyHold);
    void OpenContextMenu(QPoint devicePoint);
    QPoint SelectedBlockCentre() const;
    bool PaintFromAhead();

    struct Ahead;
    std::unique_ptr<Ahead> ahead_;
    unsigned generation_ = 0; // counts the rebuilds of the blocks

    const AppSettings *settings_ = nullptr;
    std::function<std::vector<ScheduleDatabase *>()> source_;
    TimetableBlockCache cache_;
    Lecture *selected_ = nullptr;
};
