/*
 * Draws the timetable into an image and saves it as PNG, with no window involved. The stored
 * settings, with an orientation option laid over them, decide the layout; the blocks built from
 * the catalogue give the time range, are then placed by the layout and finally painted. That order
 * is fixed, since each step uses the result of the one before.
 */
#include "cli/CliCommandsImpl.h"

#include "cli/CliCommand.h"
#include "cli/CliSchedule.h"
#include "model/Clock.h"
#include "platform/AppSettings.h"
#include "storage/DatabaseCatalogue.h"
#include "view/TimetableBlocks.h"
#include "view/TimetablePainter.h"

#include <QImage>

int RunRender(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {QStringLiteral("--landscape-left"), QStringLiteral("--landscape-right"),
                           QStringLiteral("--portrait")});
    const QString file = a.Value(QStringLiteral("png"));
    // Stays true when --zoom is absent; otherwise toInt() clears it for a text that is no number.
    bool ok = true;
    const int zoom = a.Value(QStringLiteral("zoom")).isEmpty() ? 1 : a.Value(QStringLiteral("zoom")).toInt(&ok);
    if (!a.Error().isEmpty() || file.isEmpty() || !ok || zoom < 1 || zoom > 4) {
        err << "quillow-cli render: --png FILE is needed; --zoom is 1 to 4\n";
        return 2;
    }
    CliSchedule schedule;
    QString error;
    if (!schedule.Open(false, &error)) {
        err << "quillow-cli render: " << error << "\n";
        return 1;
    }
    // A local copy: the options below change this picture and are not written back. If several are
    // given, left goes before right and right before portrait.
    AppSettings settings = AppSettings::Load();
    if (a.Has(QStringLiteral("--landscape-left")))
        settings.LeftHand = LandscapeLeft;
    else if (a.Has(QStringLiteral("--landscape-right")))
        settings.LeftHand = LandscapeRight;
    else if (a.Has(QStringLiteral("--portrait")))
        settings.LeftHand = Portrait;

    // What the window's timetable does on a paint, at the window's pixel ratio.
    std::vector<TimetableBlock> blocks =
        BuildBlocks(schedule.Catalogue().Databases(), settings.ShowOnlyCurrent, Clock::Now());
    TimetableLayout layout(settings.LeftHand, settings.DayCount, ComputeTimeRange(blocks, settings));
    layout.LayOutBlocks(blocks);
    QImage image(TimetableLayout::kBitmapWidth * zoom, TimetableLayout::kBitmapHeight * zoom, QImage::Format_RGB32);
    // With a zoom of 2 the image has twice the pixels each way, and a ratio of 2 lets the painter
    // keep using the unscaled coordinates.
    image.setDevicePixelRatio(zoom);
    // A new QImage has undefined contents until it is filled.
    image.fill(Qt::white);
    PaintTimetable(image, {settings, layout, blocks, nullptr});
    if (!image.save(file, "PNG")) {
        err << "quillow-cli render: cannot write " << file << "\n";
        return 1;
    }
    out << "Wrote " << file << "\n";
    return 0;
}
