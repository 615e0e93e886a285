#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QtTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyRaisesTheFirst()
    {
        SingleInstance first(QStringLiteral("quillow-test-instance"));
        QVERIFY(first.Acquire());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(QStringLiteral("quillow-test-instance"));
        QVERIFY(!second.Acquire());
        QVERIFY(raised.wait(2000));
    }

    void lockIsFreeAgainAfterTheFirstEnds()
    {
        { SingleInstance first(QStringLiteral("quillow-test-again")); QVERIFY(first.Acquire()); }
        SingleInstance later(QStringLiteral("quillow-test-again"));
        QVERIFY(later.Acquire());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
