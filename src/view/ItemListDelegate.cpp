/*
 * Paints the list rows from the item objects themselves, not from the model's text. The view calls
 * paint, which finds the row and hands it to DrawListRow; that draws the background and goes on to
 * DrawCourse or DrawTask by the list mode. SetMode must come before the view lays out its rows,
 * since the same mode and extended flag decide both the row height and what is drawn. Fonts and
 * icons are made at first use and then kept for all rows.
 */
#include "view/ItemListDelegate.h"

#include "model/Course.h"
#include "model/Task.h"
#include "platform/StringTable.h"
#include "platform/gui/Fonts.h"
#include "res/StringIds.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kRowHeight = 30;
// Three text lines of kCourseLine, 3 * 15 = 45; the plain row of 30 has room for two.
constexpr int kExtCourseRowHeight = 45;
constexpr int kCourseLine = 15;
constexpr int kFontCellHeight = 13;
constexpr int kIconInset = 2;
const QColor kLinkColour(0, 0, 255);

struct RowColours {
    QColor background;
    QColor text;
    QColor highlightText;
    QColor grey;
};

RowColours ColoursOf(const QPalette &palette, bool selected)
{
    // The list's window colour is the palette's base, as in every item view.
    return {palette.color(selected ? QPalette::Highlight : QPalette::Base),
            palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
            palette.color(QPalette::HighlightedText), palette.color(QPalette::Disabled, QPalette::Text)};
}

QColor ColourOf(RowTextColor colour, const RowColours &c)
{
    // Red stays red on a selected row as well. WindowText takes c.text, which ColoursOf has
    // already set to the highlighted text colour when the row is selected.
    switch (colour) {
    case RowTextColor::Red: return QColor(255, 0, 0);
    case RowTextColor::HighlightText: return c.highlightText;
    case RowTextColor::WindowText: break;
    }
    return c.text;
}

const QFont &RowFont()
{
    // Made inside the function, at the first call, because a QFont needs the application object
    // and a global would be built before it.
    static const QFont font = Fonts::ByCellHeight(kFontCellHeight);
    return font;
}

const QFont &LinkFont()
{
    static const QFont font = Fonts::ByCellHeight(kFontCellHeight, {.underline = true});
    return font;
}

// One line from the top-left of rect, clipped to it, on its own background
// so that a later text covers an earlier one where they meet.
void DrawLine(QPainter &p, const QRect &rect, const QString &text, const QColor &colour, const QColor &background,
              const QFont &font = RowFont())
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    const QFontMetrics metrics(font);
    // Only the text's own width is filled, not the whole line, so an earlier text stays visible
    // beside it. The intersection with rect keeps the fill inside when the text is wider than the
    // line.
    p.fillRect(QRect(rect.topLeft(), QSize(metrics.horizontalAdvance(text), metrics.height())) & rect, background);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

void DrawIcon(QPainter &p, const QRect &rect, int icon, int size)
{
    if (icon == 0)
        return;
    static QHash<int, QPixmap> cache;
    // One number for icon and size: icon 3 gives 316 at 16 pixels and 320 at 20. Keys stay
    // distinct as long as sizes are below 100.
    const int key = icon * 100 + size;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QPixmap(QStringLiteral(":/icons/status-%1-%2.png").arg(icon).arg(size)));
    // A picture that could not be loaded stays in the cache as a null pixmap: nothing is drawn and
    // it is not looked up again.
    if (!it->isNull())
        p.drawPixmap(QRect(rect.left() + kIconInset, rect.top() + kIconInset, size, size), *it);
}

// Floor division, for a row scrolled so far that its right edge lies left of its text.
int FloorHalf(int n)
{
    // Rounds down for negative n too: -3 gives -(4 / 2) = -2, where plain division would give -1;
    // -4 gives -(5 / 2) = -2.
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

} // namespace

void ItemListDelegate::SetMode(int listMode, bool extCourseView)
{
    listMode_ = listMode;
    ext_ = extCourseView;
}

int ItemListDelegate::RowHeight(int listMode, bool extCourseView)
{
    return listMode == 1 && extCourseView ? kExtCourseRowHeight : kRowHeight;
}

QSize ItemListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int width = option.widget ? option.widget->width() : 0;
    // Without a widget, or with one of no width yet, 100 stands in for the width; the height comes
    // from the mode alone.
    return {width > 0 ? width : 100, RowHeight()};
}

void ItemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ItemListModel *>(index.model());
    const ItemListModel::Row *row = model ? model->RowAt(index.row()) : nullptr;
    DrawListRow(*painter, option.rect, row, option.state & QStyle::State_Selected, option.palette);
}

void ItemListDelegate::DrawListRow(QPainter &p, const QRect &rect, const ItemListModel::Row *row, bool selected,
                                   const QPalette &palette) const
{
    const RowColours c = ColoursOf(palette, selected);
    p.fillRect(rect, c.background);
    // The separator takes the row's last pixel line; a selected row has none, its highlight fills
    // the full height.
    if (!selected) {
        p.setPen(c.grey);
        const int y = rect.top() + rect.height() - 1;
        p.drawLine(rect.left(), y, rect.left() + rect.width() - 1, y);
    }
    if (!row)
        return;
    // Mode and item kind must agree; otherwise the row keeps just its background and separator.
    if (listMode_ == 1 && row->course)
        DrawCourse(p, rect, *row->course, selected, palette);
    else if (listMode_ == 2 && row->task)
        DrawTask(p, rect, *row->task, selected, palette);
}

void ItemListDelegate::DrawCourse(QPainter &p, const QRect &rect, Course &course, bool selected,
                                  const QPalette &palette) const
{
    const RowColours c = ColoursOf(palette, selected);
    const int right = rect.left() + rect.width();
    // QRect's two-point form includes both corners, hence the - 1. A row at 0,0 that is 226 wide
    // gives x 22..225 and y 0..14; each translate then moves down 15 pixels.
    QRect line(QPoint(rect.left() + kCourseTextLeft, rect.top()), QPoint(right - 1, rect.top() + kCourseLine - 1));
    QString title = course.name;
    if (!course.code.isEmpty())
        title += QStringLiteral(" (") + course.code + u')';
    DrawLine(p, line, title, c.text, c.background);

    // The status text also works out the colour and the icon.
    const QString status = course.GetStatusText(source_ ? source_() : std::vector<ScheduleDatabase *>{}, dayNames_);
    line.translate(0, kCourseLine);
    DrawLine(p, line, status, ColourOf(course.GetTextColor(selected), c), c.background);

    if (ext_) {
        line.translate(0, kCourseLine);
        if (!course.url.isEmpty())
            DrawLine(p, line, course.url, selected ? c.highlightText : kLinkColour, c.background, LinkFont());
        else
            DrawLine(p, line, LoadString(IDS_NO_WEB_URL), c.grey, c.background);
    }
    DrawIcon(p, rect, course.GetStatusIcon(), 16);
}

void ItemListDelegate::DrawTask(QPainter &p, const QRect &rect, const Task &task, bool selected,
                                const QPalette &palette) const
{
    const RowColours c = ColoursOf(palette, selected);
    const int left = rect.left() + kTaskTextLeft;
    const int right = rect.left() + rect.width();
    const int half = rect.height() / 2;
    const QRect upper(QPoint(left, rect.top()), QPoint(right - 1, rect.top() + half - 1));
    const QRect lower = upper.translated(0, half);

    // Type and course, such as "type: course". Without a subject this text moves up to the first
    // line and the second stays empty.
    QString second = task.type.isEmpty() ? QString() : task.type + QStringLiteral(": ");
    second += task.course;
    if (!task.subject.isEmpty()) {
        DrawLine(p, upper, task.subject, c.text, c.background);
        DrawLine(p, lower, second, c.text, c.background);
    } else {
        DrawLine(p, upper, second, c.text, c.background);
    }

    // For a row at x 0 that is 226 wide, left is 26 and right 226: 200 / 2 + 2 * 21 = 142, so the
    // due text gets x 142..225.
    const int dueLeft = FloorHalf(right - left) + 2 * (left - 5);
    const QRect due(QPoint(dueLeft, upper.top()), upper.bottomRight());
    // Must follow the subject, which may run across the whole upper line: the due text's
    // background then covers it where they meet.
    DrawLine(p, due, task.GetDueText(), ColourOf(task.GetTextColor(selected), c), c.background);
    DrawIcon(p, rect, task.GetStatusIcon(), 20);
}
