#include "app/StartupEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    // Work put off until the first frame runs once, after that frame was
    // painted; in a window that shows no frame it still runs, a moment later;
    // and not at all once the window is gone.
    void afterFirstFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("shown") << "shown";
        QTest::newRow("never shown") << "hidden";
        QTest::newRow("closed first") << "deleted";
    }
    void afterFirstFrame()
    {
        QFETCH(QString, window);
        auto *widget = new CountingWidget;
        widget->resize(240, 300);
        if (window == "shown")
            widget->show();
        int runs = 0;
        int paintsThen = -1;
        AfterFirstFrame(widget, [&] {
            ++runs;
            paintsThen = widget->paints;
        });
        QCOMPARE(runs, 0);
        if (window == "deleted") {
            delete widget;
            QTest::qWait(300);
            QCOMPARE(runs, 0);
            return;
        }
        QTRY_COMPARE(runs, 1);
        if (window == "shown")
            QVERIFY(paintsThen >= 1);
        QTest::qWait(300); // the latest time passes too
        QCOMPARE(runs, 1);
        delete widget;
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_firstframe.moc"
