// icongen: draws the program's icons and bitmaps and writes them as PNG files
// into <res>/icons and <res>/bitmaps, and, given the data folder as well, the
// desktop icon in the hicolor theme's sizes and as SVG into <data>/icons
// (usage: icongen <path to src/res> [<path to data>]).
// See CMakeLists.txt for how to build and run it.
#include "Drawings.h"
#include "SvgDevice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

namespace {

using Drawing = void (*)(QPainter &);

QImage Render(Drawing draw, qreal units, int size, QColor ground = Qt::transparent)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / units, size / units);
    draw(p);
    return image;
}

// The storage page's 11 x 11 in-use marks: white is their transparent colour,
// so the pictures themselves keep clear of pure white.
QImage Mark(bool inUse)
{
    QImage image(11, 11, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(inUse ? QColor(20, 130, 30) : QColor(200, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    p.setPen(pen);
    if (inUse) {
        p.drawPolyline(QPolygonF({QPointF(1.5, 5.8), QPointF(4.2, 8.6), QPointF(9.5, 2)}));
    } else {
        pen.setWidthF(1.2);
        p.setPen(pen);
        p.drawEllipse(QPointF(5.5, 5.5), 4.4, 4.4);
        p.drawLine(QPointF(3.3, 3.3), QPointF(7.7, 7.7));
        p.drawLine(QPointF(7.7, 3.3), QPointF(3.3, 7.7));
    }
    return image;
}

bool Save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

bool SaveText(const QString &text, const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush())
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

// The program icon under the name the desktop entry gives it, in every size
// the hicolor theme lists, plus its scalable form.
bool SaveThemeIcons(const QDir &data)
{
    const QString name = QStringLiteral("org.morvane.Quillow");
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        ok &= data.mkpath(dir)
            && Save(Render(Drawings::AppIcon, Drawings::kAppUnits, size),
                    data.filePath(dir + u'/' + name + QStringLiteral(".png")));
    }
    SvgDevice svg(static_cast<int>(Drawings::kAppUnits));
    {
        QPainter p(&svg);
        Drawings::AppIcon(p);
    }
    const QString dir = QStringLiteral("icons/hicolor/scalable/apps");
    ok &= data.mkpath(dir) && SaveText(svg.Document(), data.filePath(dir + u'/' + name + QStringLiteral(".svg")));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: icongen <path to src/res> [<path to data>]\n";
        return 2;
    }
    const QDir res(QString::fromLocal8Bit(argv[1]));
    if (!res.mkpath(QStringLiteral("icons")) || !res.mkpath(QStringLiteral("bitmaps")))
        return 1;
    const QString icons = res.filePath(QStringLiteral("icons")) + u'/';
    const QString bitmaps = res.filePath(QStringLiteral("bitmaps")) + u'/';
    bool ok = true;

    for (int size : {32, 48, 256})
        ok &= Save(Render(Drawings::AppIcon, Drawings::kAppUnits, size),
                   icons + QStringLiteral("app-%1.png").arg(size));

    const struct { int command; Drawing draw; } toolbar[] = {
        {32776, Drawings::ViewEdit}, {32808, Drawings::WeekGrid},
        {32809, Drawings::Books}, {32811, Drawings::Checklist}};
    for (const auto &t : toolbar) {
        ok &= Save(Render(t.draw, Drawings::kSmallUnits, 16), icons + QStringLiteral("tb-%1.png").arg(t.command));
        ok &= Save(Render(t.draw, Drawings::kSmallUnits, 32), icons + QStringLiteral("tb-%1@2x.png").arg(t.command));
    }

    const struct { int id; Drawing draw; } status[] = {
        {150, Drawings::ClipboardCheck}, {154, Drawings::Clock}, {155, Drawings::ClockWarning},
        {156, Drawings::GreenCheck}, {157, Drawings::RedCross}, {158, Drawings::SmallGrid}};
    for (const auto &s : status)
        for (int size : {16, 20})
            ok &= Save(Render(s.draw, Drawings::kSmallUnits, size),
                       icons + QStringLiteral("status-%1-%2.png").arg(s.id).arg(size));

    ok &= Save(Render(Drawings::AppIcon, Drawings::kAppUnits, 64, Qt::white), bitmaps + QStringLiteral("bitmap-1.png"));
    ok &= Save(Mark(false), bitmaps + QStringLiteral("bitmap-164.png"));
    ok &= Save(Mark(true), bitmaps + QStringLiteral("bitmap-165.png"));
    if (argc == 3)
        ok &= SaveThemeIcons(QDir(QString::fromLocal8Bit(argv[2])));
    return ok ? 0 : 1;
}
