#pragma once
#include <QPoint>

class QAction;
class QMenu;
class QWidget;

// The program's menus built from their resource description: every item is a
// QAction whose data() is its command id.
QMenu *CreatePopupMenu(int menuId, int popupIndex, QWidget *parent);
int CommandIdOf(const QAction *action); // 0 when the action carries none

// Shows popup with its horizontal centre at anchor.x() and its top at
// anchor.y() (global coordinates) and waits for the choice: the chosen
// command id, or 0 when nothing was chosen.
int TrackPopupMenu(QMenu *popup, QPoint anchor);

// The seam for tests: while choices are queued, TrackPopupMenu records where
// it would have shown the menu and returns the next choice without showing it.
namespace PopupSeam {
void QueueChoice(int commandId);
struct Tracked {
    int menuItems;  // actions of the popup, separators included
    QPoint anchor;
};
bool TakeLast(Tracked *tracked); // false when no popup was tracked
void Reset();                    // forgets queued choices and the last tracked popup
} // namespace PopupSeam
