#include "TimetableFixture.h"
#include "view/TimetableBlocks.h"
#include "platform/gui/Fonts.h"
#include "view/TimetablePainter.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kLightGreen = 0xFFA0FFA0;     // palette entry 3
constexpr QRgb kGreenThreeQuarter = 0xFF78BF78; // 160*3/4 = 120, 255*3/4 = 191
constexpr QRgb kGreenHalf = 0xFF507F50;         // 80, 127

// One picture of a week with a single Tuesday lecture 9-10 in light green,
// on the fixed axis 8-18. Texts stay empty so that no glyph lands on a
// sampled pixel.
struct Scene {
    TestDatabase db;
    AppSettings settings;
    Lecture *lecture = nullptr;

    Scene() { lecture = db.AddLecture(Tuesday, 9, 10, QString(), 3); }

    QImage Paint(bool selected, qreal dpr = 1.0)
    {
        auto blocks = BuildBlocks({&db}, false, 0);
        TimetableLayout layout(settings.LeftHand, settings.DayCount, ComputeTimeRange(blocks, settings));
        layout.LayOutBlocks(blocks);
        QImage image(qRound(240 * dpr), qRound(270 * dpr), QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::red); // the painter must cover everything
        PaintTimetable(image, {settings, layout, blocks, selected ? lecture : nullptr});
        return image;
    }
};

QRgb At(const QImage &image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

bool Ink(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

// The rows and columns of r's inked pixels (clamped to the image); empty without ink.
QRect InkBox(const QImage &image, QRect r)
{
    r &= image.rect();
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Ink(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The inked pixels of r as text rows, trimmed to their box, turned upright by
// quarterTurns clockwise.
QStringList InkShape(const QImage &image, const QRect &r, int quarterTurns)
{
    const QRect box = InkBox(image, r);
    QImage mask(box.size(), QImage::Format_RGB32);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            mask.setPixel(x, y, Ink(image, box.left() + x, box.top() + y) ? 0xFF000000 : 0xFFFFFFFF);
    mask = mask.transformed(QTransform().rotate(90 * quarterTurns));
    QStringList rows;
    for (int y = 0; y < mask.height(); ++y) {
        QString row;
        for (int x = 0; x < mask.width(); ++x)
            row += qGray(mask.pixel(x, y)) < 128 ? u'#' : u'.';
        rows << row;
    }
    return rows;
}

QRect DeviceRect(const TimetableLayout &layout, const TimetableRect &r)
{
    const TimetableRect d = layout.ToDevice(r);
    return QRect(d.left, d.top, d.Width(), d.Height());
}

} // namespace

class TimetablePainterTest : public QObject {
    Q_OBJECT
private slots:
    void portraitFramesAndFills();
    void selectedBlockInColour();
    void selectedBlockInvertedWithoutColour();
    void landscapeLeftIsRotated();
    void landscapeRightIsRotated();
    void highDensityDrawsTheSamePicture();
    void dayNames();
    void textStaysInItsCells_data();
    void textStaysInItsCells();
    void rotatedTextIsUprightTextTurned_data();
    void rotatedTextIsUprightTextTurned();
    void initTestCase()
    {
        // The face the program registers at start-up.
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    }
};

void TimetablePainterTest::portraitFramesAndFills()
{
    Scene scene;
    const QImage image = scene.Paint(false);
    QCOMPARE(At(image, 0, 0), kWhite);
    // Monday's body 13..54 x 10..270: one-pixel frame inside, silver within.
    QCOMPARE(At(image, 13, 100), kBlack);
    QCOMPARE(At(image, 53, 100), kBlack);
    QCOMPARE(At(image, 30, 10), kBlack);
    QCOMPARE(At(image, 30, 269), kBlack);
    QCOMPARE(At(image, 14, 100), kSilver);
    QCOMPARE(At(image, 54, 100), kWhite); // right edge is exclusive
    QCOMPARE(At(image, 57, 100), kWhite); // the gap
    // Friday's right border lies beyond the bitmap.
    QCOMPARE(At(image, 239, 100), kSilver);
    // The tick of the second hour line: from L/2 short of L - 1.
    QCOMPARE(At(image, 6, 36), kBlack);
    QCOMPARE(At(image, 11, 36), kBlack);
    QCOMPARE(At(image, 5, 36), kWhite);
    // The block 60..101 x 36..63: black frame, palette fill.
    QCOMPARE(At(image, 60, 40), kBlack);
    QCOMPARE(At(image, 100, 40), kBlack);
    QCOMPARE(At(image, 70, 36), kBlack);
    QCOMPARE(At(image, 70, 62), kBlack);
    QCOMPARE(At(image, 61, 37), kLightGreen);
    QCOMPARE(At(image, 90, 55), kLightGreen);
    QCOMPARE(At(image, 70, 63), kSilver);

    scene.settings.Color = false;
    const QImage plain = scene.Paint(false);
    QCOMPARE(At(plain, 14, 100), kWhite);
    QCOMPARE(At(plain, 13, 100), kBlack);
    QCOMPARE(At(plain, 90, 55), kWhite);
    QCOMPARE(At(plain, 60, 40), kBlack);
}

void TimetablePainterTest::selectedBlockInColour()
{
    Scene scene;
    const QImage image = scene.Paint(true);
    QCOMPARE(At(image, 60, 40), kBlack);
    QCOMPARE(At(image, 61, 37), kGreenHalf);
    QCOMPARE(At(image, 99, 61), kGreenHalf);
    QCOMPARE(At(image, 62, 38), kGreenThreeQuarter);
    QCOMPARE(At(image, 90, 55), kGreenThreeQuarter);
}

void TimetablePainterTest::selectedBlockInvertedWithoutColour()
{
    Scene scene;
    scene.settings.Color = false;
    const QImage image = scene.Paint(true);
    QCOMPARE(At(image, 60, 40), kBlack); // the outer frame is not inverted
    QCOMPARE(At(image, 61, 37), kBlack);
    QCOMPARE(At(image, 90, 55), kBlack);
    QCOMPARE(At(image, 70, 63), kWhite);
    // With a text, its glyphs come out white on the black inner area.
    scene.lecture->course = QStringLiteral("MMMM");
    const QImage text = scene.Paint(true);
    bool anyWhite = false;
    for (int y = 38; y < 62 && !anyWhite; ++y)
        for (int x = 61; x < 100 && !anyWhite; ++x)
            anyWhite = At(text, x, y) == kWhite;
    QVERIFY(anyWhite);
}

void TimetablePainterTest::landscapeLeftIsRotated()
{
    Scene scene;
    scene.settings.LeftHand = LandscapeLeft;
    const QImage image = scene.Paint(false);
    // Monday's body maps to x 11..243, y 208..254; its far border is off the bitmap.
    QCOMPARE(At(image, 11, 230), kBlack);
    QCOMPARE(At(image, 239, 230), kSilver);
    QCOMPARE(At(image, 100, 208), kBlack);
    QCOMPARE(At(image, 100, 253), kBlack);
    QCOMPARE(At(image, 12, 230), kSilver);
    QCOMPARE(At(image, 100, 254), kWhite);
    // Tuesday 9-10: timetable (64, 33, 110, 57) -> device x 34..58, y 156..202.
    QCOMPARE(At(image, 34, 180), kBlack);
    QCOMPARE(At(image, 57, 180), kBlack);
    QCOMPARE(At(image, 45, 156), kBlack);
    QCOMPARE(At(image, 45, 201), kBlack);
    QCOMPARE(At(image, 45, 180), kLightGreen);
    QCOMPARE(At(image, 33, 180), kSilver);
    // Hour ticks run along the device's bottom edge: line 1 at y 33 -> x 34,
    // from timetable x 6 to 10 -> device rows 260..255.
    QCOMPARE(At(image, 34, 258), kBlack);

    const QImage selected = scene.Paint(true);
    QCOMPARE(At(selected, 35, 180), kGreenHalf);
    QCOMPARE(At(selected, 45, 180), kGreenThreeQuarter);
}

void TimetablePainterTest::landscapeRightIsRotated()
{
    Scene scene;
    scene.settings.LeftHand = LandscapeRight;
    scene.settings.Color = false;
    const QImage image = scene.Paint(true);
    // Monday's body maps to x -3..229, y 17..63.
    QCOMPARE(At(image, 228, 40), kBlack);
    QCOMPARE(At(image, 100, 17), kBlack);
    QCOMPARE(At(image, 100, 62), kBlack);
    QCOMPARE(At(image, 0, 40), kWhite);
    QCOMPARE(At(image, 229, 40), kWhite);
    // Tuesday 9-10: (64, 33, 110, 57) -> x 182..206, y 69..115; inverted inside.
    QCOMPARE(At(image, 205, 90), kBlack);
    QCOMPARE(At(image, 182, 90), kBlack);
    QCOMPARE(At(image, 195, 100), kBlack);
    QCOMPARE(At(image, 181, 90), kWhite);
}

void TimetablePainterTest::highDensityDrawsTheSamePicture()
{
    Scene scene;
    const QImage image = scene.Paint(true, 2.0);
    QCOMPARE(image.size(), QSize(480, 540));
    QCOMPARE(At(image, 26, 200), kBlack);
    QCOMPARE(At(image, 27, 201), kBlack);
    QCOMPARE(At(image, 28, 200), kSilver);
    QCOMPARE(At(image, 123, 75), kGreenHalf);      // logical (61, 37)
    QCOMPARE(At(image, 180, 110), kGreenThreeQuarter);
}

void TimetablePainterTest::dayNames()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(ShortDayName(english, 0), QStringLiteral("Mon"));
    QCOMPARE(ShortDayName(english, 6), QStringLiteral("Sun"));
    QCOMPARE(ShortDayName(english, 7), QStringLiteral("?"));
    QCOMPARE(ShortDayName(QLocale(QLocale::German, QLocale::Germany), 1), QStringLiteral("Di."));
}

void TimetablePainterTest::textStaysInItsCells_data()
{
    QTest::addColumn<int>("textSize");
    for (int size = 0; size < 3; ++size)
        QTest::addRow("TextSize %d", size) << size;
}

// The ink of text drawn alone, with room on every side.
QSize FreeInk(const QFont &font, const QString &text)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(50, 50), text);
    p.end();
    return InkBox(image, image.rect()).size();
}

// Hour labels and day names inside their cells and whole: "07" not cut by the
// 13-pixel time column, the day names not cut at the bitmap's top edge, and
// the same cells with ClearType on and off.
void TimetablePainterTest::textStaysInItsCells()
{
    QFETCH(int, textSize);
    Scene scene;
    scene.settings.Autoscale = false;
    scene.settings.Time1 = 7;
    scene.settings.Time2 = 19;
    scene.settings.TextSize = textSize;
    const int cell = TimetableFontHeight(textSize);
    const TimetableLayout layout(Portrait, 5, {7 * 3600, 19 * 3600});
    const QLocale locale = scene.settings.DisplayLocale();
    QRect boxes[2][2]; // [ClearType][label, day names]
    for (int clearType = 0; clearType < 2; ++clearType) {
        scene.settings.ClearType = clearType;
        const QFont font = Fonts::ByCellHeight(cell, {.antialias = bool(clearType)});
        const QImage image = scene.Paint(false);
        const HourLabel first = layout.HourLabels(false, cell)[0];
        QCOMPARE(first.text, QStringLiteral("07"));
        // The tick row is not part of the label's cell.
        const QRect label(0, first.y + 1, layout.TimeColumnWidth(), cell - 1);
        boxes[clearType][0] = InkBox(image, label);
        QVERIFY2(boxes[clearType][0].left() > 0, "the label is cut at the left");
        QVERIFY(qAbs(boxes[clearType][0].width() - FreeInk(font, first.text).width()) <= 1);
        QRect names;
        for (int day = 0; day < 5; ++day) {
            const QRect header = InkBox(image, DeviceRect(layout, layout.HeaderRect(day, textSize)));
            QCOMPARE(header.height(), FreeInk(font, ShortDayName(locale, day)).height());
            names |= header;
        }
        boxes[clearType][1] = names;
        QVERIFY(names.bottom() < TimetableLayout::kHeaderBottom);
    }
    for (int part = 0; part < 2; ++part) {
        QVERIFY(qAbs(boxes[0][part].top() - boxes[1][part].top()) <= 1);
        QVERIFY(qAbs(boxes[0][part].bottom() - boxes[1][part].bottom()) <= 1);
    }
}

void TimetablePainterTest::rotatedTextIsUprightTextTurned_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("quarterTurns"); // clockwise, back to upright
    QTest::newRow("landscape left") << int(LandscapeLeft) << 1;
    QTest::newRow("landscape right") << int(LandscapeRight) << -1;
}

// Each day name of a landscape picture is, pixel for pixel, the upright
// name of the portrait picture turned by a quarter.
void TimetablePainterTest::rotatedTextIsUprightTextTurned()
{
    QFETCH(int, orientation);
    QFETCH(int, quarterTurns);
    Scene scene;
    scene.settings.TextSize = 2;
    const QImage upright = scene.Paint(false);
    scene.settings.LeftHand = orientation;
    const QImage turned = scene.Paint(false);
    const TimetableLayout portrait(Portrait, 5), landscape(orientation, 5);
    for (int day = 0; day < 5; ++day) {
        const QStringList expected = InkShape(upright, DeviceRect(portrait, portrait.HeaderRect(day, 2)), 0);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(InkShape(turned, DeviceRect(landscape, landscape.HeaderRect(day, 2)), quarterTurns), expected);
    }
}

QTEST_MAIN(TimetablePainterTest)
#include "tst_timetablepainter.moc"
