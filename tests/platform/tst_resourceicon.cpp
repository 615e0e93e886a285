#include "platform/gui/ResourceIcon.h"

#include <QApplication>
#include <QDirIterator>
#include <QPixmap>
#include <QThread>
#include <QtTest>

// The icons read straight as PNG, here or ahead on another thread, are the
// icons QIcon(path) makes: the same sizes, and the same pixels at every size,
// ratio and mode asked for.
class TestResourceIcon : public QObject {
    Q_OBJECT
private slots:
    void sameAsQIconFromThePath_data()
    {
        QTest::addColumn<QString>("path");
        for (QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}); it.hasNext();) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("@2x")))
                QTest::newRow(qPrintable(path)) << path;
        }
    }
    void sameAsQIconFromThePath()
    {
        QFETCH(QString, path);
        const QIcon expected(path);
        // Its files read ahead on another thread, then read here.
        QThread *reader = QThread::create([files = ResourceIconFiles(path)] { ReadResourceIconsAhead(files); });
        reader->start();
        QVERIFY(reader->wait(10000));
        delete reader;
        const QIcon readAhead = ResourceIcon(path);
        const QIcon icon = ResourceIcon(path);
        for (const QIcon *made : {&icon, &readAhead}) {
            QCOMPARE(made->availableSizes(), expected.availableSizes());
            for (int side : {16, 20, 24, 32, 48})
                for (qreal ratio : {1.0, 2.0})
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
                        QCOMPARE(made->pixmap(QSize(side, side), ratio, mode).toImage(),
                                 expected.pixmap(QSize(side, side), ratio, mode).toImage());
        }
    }
};

int main(int argc, char **argv)
{
    // Two pixels to the point, as on the screens the "@2x" files are for.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestResourceIcon test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_resourceicon.moc"
