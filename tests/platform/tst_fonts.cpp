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

// What fontconfig gives the program once set up: every font it lists and
// what a few requests match, with the rendering settings they carry. "own"
// sets it up as the program does, anything else with fontconfig's own FcInit.
int FontsSeen(const char *setUp)
{
    if (qstrcmp(setUp, "own") == 0) {
        Fonts::RegisterTahoma();
    } else {
        FcInit();
        if (QFile::exists(QString::fromLatin1(kTahomaFile)))
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(kTahomaFile));
    }
    QStringList lines;
    FcPattern *all = FcPatternCreate();
    FcObjectSet *fields = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_STYLE, nullptr);
    if (FcFontSet *set = FcFontList(nullptr, all, fields)) {
        for (int i = 0; i < set->nfont; ++i)
            lines << QString::fromUtf8(reinterpret_cast<char *>(FcNameUnparse(set->fonts[i])));
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(all);
    lines.sort();
    for (const char *request : {"sans-serif", "serif", "monospace", "Tahoma", "Tahoma:italic", "sans-serif:lang=zh-cn",
                                "sans-serif:lang=ar", "Arial:bold"}) {
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(request));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern *match = FcFontMatch(nullptr, pattern, &result);
        FcChar8 *file = nullptr;
        FcBool antialias = FcFalse, hinting = FcFalse;
        int hintStyle = -1, rgba = -1;
        if (match) {
            FcPatternGetString(match, FC_FILE, 0, &file);
            FcPatternGetBool(match, FC_ANTIALIAS, 0, &antialias);
            FcPatternGetBool(match, FC_HINTING, 0, &hinting);
            FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
            FcPatternGetInteger(match, FC_RGBA, 0, &rgba);
        }
        lines << QStringLiteral("%1 -> %2 antialias=%3 hinting=%4 hintstyle=%5 rgba=%6")
                     .arg(QLatin1String(request), QString::fromUtf8(reinterpret_cast<char *>(file)))
                     .arg(antialias).arg(hinting).arg(hintStyle).arg(rgba);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    std::printf("%s\n", qPrintable(lines.join(u'\n')));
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

    // The program sets fontconfig up itself, more cheaply: the fonts, the
    // matches and their settings are fontconfig's own, a configuration the
    // user names included.
    void setUpAsFontconfigDoes_data()
    {
        QTest::addColumn<bool>("ownConfiguration");
        QTest::newRow("the system's") << false;
        QTest::newRow("FONTCONFIG_FILE") << true;
    }
    void setUpAsFontconfigDoes()
    {
        QFETCH(bool, ownConfiguration);
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (ownConfiguration) {
            QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                       "  <match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>"
                       "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit></match>\n"
                       "  <selectfont><rejectfont><glob>*Mono*</glob></rejectfont></selectfont>\n"
                       "</fontconfig>\n");
            conf.close();
            env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
        }
        QStringList outputs;
        for (const char *setUp : {"own", "fontconfig"}) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fonts-seen"), QLatin1String(setUp)});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitCode(), 0);
            outputs << QString::fromUtf8(child.readAllStandardOutput());
        }
        QVERIFY(outputs[0].contains(QStringLiteral("sans-serif -> /")));
        QCOMPARE(outputs[0], outputs[1]);
        if (ownConfiguration) {
            QVERIFY2(outputs[0].contains(QStringLiteral("antialias=0 hinting=1 hintstyle=3")), qPrintable(outputs[0]));
            QVERIFY(!outputs[0].contains(QStringLiteral("Mono")));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], "--child") == 0)
        return Child(argc, argv);
    if (argc > 2 && qstrcmp(argv[argc - 2], "--fonts-seen") == 0)
        return FontsSeen(argv[argc - 1]);
    QCoreApplication app(argc, argv);
    TestFonts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fonts.moc"
