/*
 * Drives Shell::RecognizeHold from inside a press handler, where it blocks until the press has
 * lasted the hold interval or the button comes up, and says which. HoldProbe keeps the answer for
 * the test to read after the press returns. The last test swaps the recognizer for a lambda.
 */
#include "common/Seams.h"
#include "platform/gui/Shell.h"

#include <QStyleHints>
#include <QTimer>
#include <QtTest>

namespace {
// Asks for a hold from inside its press handler, as the timetable does.
class HoldProbe : public QWidget {
public:
    // Empty until a left press was handled, which tells "never asked" from "not a hold".
    std::optional<bool> held;
    bool rightClick = false;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            held = Shell::RecognizeHold(this, e->position().toPoint());
    }
};
} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::styleHints()->setMousePressAndHoldInterval(150); }

    void heldButtonIsAHold()
    {
        HoldProbe w;
        w.resize(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QElapsedTimer timer;
        timer.start();
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(w.held, std::optional<bool>(true));
        // Allows the hold to be recognized up to 10 ms before the 150 set above.
        QVERIFY(timer.elapsed() >= 140);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void releaseBeforeTheIntervalIsATap()
    {
        HoldProbe w;
        w.resize(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Queued before the press, because the press does not return until the answer is known;
        // the release then arrives at 20 ms of 150.
        QTimer::singleShot(20, &w, [&w] { QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(10, 10)); });
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(w.held, std::optional<bool>(false));
    }

    void recognizerCanBeReplaced()
    {
        QPoint asked;
        {
            const Seams::HoldRecognizer hold([&asked](QWidget *, QPoint p) { asked = p; return true; });
            QVERIFY(Shell::RecognizeHold(nullptr, QPoint(3, 4)));
            QCOMPARE(asked, QPoint(3, 4));
        }
        QVERIFY(!Shell::RecognizeHold(nullptr, QPoint(3, 4)));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
