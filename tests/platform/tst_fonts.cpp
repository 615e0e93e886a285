#include "platform/gui/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace {

const char kTahomaFile[] = "/usr/share/wine/fonts/tahoma.ttf";

bool FontconfigHasAppFonts()
{
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    return set && set->nfont > 0;
}

// As the program starts: the registration before the application object,
// waited for once it exists. Prints whether the face was in place before the
// application object was made, and whether Qt lists it.
int Child(int argc, char **argv)
{
    Fonts::TahomaRegistration fonts;
    const bool atOnce = FontconfigHasAppFonts();
    QGuiApplication app(argc, argv);
    fonts.Wait();
    std::printf("at-once=%d listed=%d\n", int(atOnce), int(QFontDatabase::families().contains(QStringLiteral("Tahoma"))));
    return 0;
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    // Qt lists the face however it was registered; only where a style or
    // platform theme plugin could read fonts while the application object is
    // made is it registered before that object exists.
    void tahomaRegistration_data()
    {
        QTest::addColumn<QString>("plugin"); // a plugin folder that holds a file, or none
        QTest::addColumn<bool>("atOnce"); // else on a thread, which may or may not have finished
        QTest::newRow("no plugins") << QString() << false;
        QTest::newRow("style plugin") << QStringLiteral("styles") << true;
        QTest::newRow("platform theme plugin") << QStringLiteral("platformthemes") << true;
    }
    void tahomaRegistration()
    {
        QFETCH(QString, plugin);
        QFETCH(bool, atOnce);
        if (!QFile::exists(QString::fromLatin1(kTahomaFile)))
            QSKIP("Wine's Tahoma is not installed");
        QTemporaryDir plugins;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_PLUGIN_PATH"));
        if (!plugin.isEmpty()) {
            QVERIFY(QDir(plugins.path()).mkpath(plugin));
            QFile file(plugins.path() + u'/' + plugin + QStringLiteral("/libnot-a-plugin.so"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            env.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins.path());
        }
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromLatin1(child.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("listed=1")), qPrintable(out));
        if (atOnce)
            QVERIFY2(out.contains(QStringLiteral("at-once=1")), qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], "--child") == 0)
        return Child(argc, argv);
    QCoreApplication app(argc, argv);
    TestFonts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fonts.moc"
