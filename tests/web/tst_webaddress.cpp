// Which addresses are opened where, and the programs started for them.
#include "common/Seams.h"
#include "platform/AppSettings.h"
#include "platform/MessageBox.h"
#include "platform/gui/ExternalPrograms.h"
#include "view/web/WebAddress.h"
#include "view/web/WebPane.h"
#include "app/About.h"
#include "app/Help.h"

#include <QTest>
#include <QUrlQuery>
#include <QWidget>

// Checks how a typed address is classified and what gets launched for it. One table of addresses
// drives two tests: the first looks at the classification alone, the second sends the same rows
// through a pane set to the external browser and compares launches and messages. The other tests
// cover a launch that fails, the building of mail links and the keyword links of the About page.
// Results are read back through LaunchSeam and messages_, which init() resets, so a test must take
// its own records before it ends.
class TestWebAddress : public QObject {
    Q_OBJECT
    Seams::Messages messages_; // for the whole run
private slots:
    void initTestCase()
    {
        LaunchSeam::Record();
    }
    // Qt Test runs this before every data row too, so a message left by one row is not counted in
    // the next, where exactly one is expected.
    void init() { LaunchSeam::Record(); messages_.Take(); }

    void kinds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd" << int(WebAddress::Refused) << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << int(WebAddress::Refused) << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << int(WebAddress::Refused) << "";
        QTest::newRow("option") << "--help" << int(WebAddress::Refused) << "";
        QTest::newRow("custom handler") << "steam://run/1" << int(WebAddress::Refused) << "";
        QTest::newRow("empty") << "  " << int(WebAddress::Refused) << "";
        QTest::newRow("no scheme") << "www.example.edu" << int(WebAddress::Web) << "http://www.example.edu";
        QTest::newRow("no scheme, path") << "www.uni.example/course" << int(WebAddress::Web)
                                         << "http://www.uni.example/course";
        QTest::newRow("no scheme, port") << "127.0.0.1:8080/x" << int(WebAddress::Web) << "http://127.0.0.1:8080/x";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << int(WebAddress::Ftp) << "ftp://127.0.0.1/x";
        // Blanks around the address are dropped, while the query is kept.
        QTest::newRow("https") << " https://127.0.0.1/c?a=1 " << int(WebAddress::Web) << "https://127.0.0.1/c?a=1";
        // QUrl turns the scheme into lower case, so the expected text differs from the input.
        QTest::newRow("HTTP upper case") << "HTTP://127.0.0.1/" << int(WebAddress::Web) << "http://127.0.0.1/";
    }
    void kinds()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, url);
        const WebAddress result = WebAddress::From(address);
        QCOMPARE(int(result.kind), kind);
        if (kind != WebAddress::Refused)
            QCOMPARE(result.url.toString(), url);
    }

    // Without the embedded viewer every address goes to the desktop's browser,
    // or is refused with 65031 and never handed anywhere.
    void externalBrowser_data() { kinds_data(); }
    void externalBrowser()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, url);
        QWidget host;
        WebPane pane(&host);
        AppSettings settings;
        settings.ExternalWebBrowser = true;
        pane.SetSettings(&settings);
        bool askedForWebMode = false;
        // Only notes the call: with the external browser set, the pane must not ask to be shown.
        pane.requestWebMode = [&] { askedForWebMode = true; };
        pane.OpenUrl(address);
        const auto launched = LaunchSeam::Take();
        const auto shown = messages_.Take();
        QVERIFY(!askedForWebMode);
        QVERIFY(!pane.LoadIndicator());
        if (kind == WebAddress::Refused) {
            QVERIFY(launched.isEmpty());
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("The operation failed. No reason given."));
            QCOMPARE(shown[0].icon, MsgIcon::Stop);
        } else {
            QCOMPARE(launched, QList<QUrl>{QUrl(url)});
            QVERIFY(shown.isEmpty());
        }
    }

    void browserThatCannotStartGives65031()
    {
        // With false the launch is still recorded but reported as failed. init() sets this back
        // before the next test.
        LaunchSeam::Record(false);
        QWidget host;
        WebPane pane(&host); // no viewer module at all
        pane.OpenUrl(QStringLiteral("http://127.0.0.1/"));
        QCOMPARE(LaunchSeam::Take().size(), 1);
        const auto shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("The operation failed. No reason given."));
    }

    void mailUrlIsBuiltNotPasted()
    {
        // The recipient contains ?cc= on purpose. Pasted into a mailto string it would begin the
        // query and add a second recipient; here it has to stay part of the path, leaving the
        // subject as the query.
        const QUrl url = ExternalPrograms::MailUrl(QStringLiteral("help desk@x.example?cc=all@x.example"),
                                                   QStringLiteral("Quillow support"));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("help desk@x.example?cc=all@x.example"));
        QCOMPARE(QUrlQuery(url).allQueryItemValues(QStringLiteral("cc")), QStringList());
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Quillow support"));
        // Only web and FTP addresses reach the browser.
        QVERIFY(!ExternalPrograms::OpenInBrowser(QUrl(QStringLiteral("file:///etc/passwd"))));
        // The return value alone would not show that nothing was started.
        QVERIFY(LaunchSeam::Take().isEmpty());
    }

    void aboutLinkKeywordsActInOrder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("schemes");
        QTest::newRow("MAILTO") << "MAILTO" << QStringList{"mailto"};
        QTest::newRow("HELP") << "HELP" << QStringList{"file"};
        QTest::newRow("MAILTO-HELP") << "MAILTO-HELP" << QStringList{"mailto", "file"};
        // Keywords count anywhere in the target, and mail is launched before help even when HELP
        // comes first.
        QTest::newRow("HELP then MAILTO, mail first") << "xHELPxMAILTO" << QStringList{"mailto", "file"};
        QTest::newRow("case matters") << "mailto:help" << QStringList{};
        QTest::newRow("a web page link") << "https://127.0.0.1/course" << QStringList{};
    }
    void aboutLinkKeywordsActInOrder()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, schemes);
        // The result must be true exactly when something is to be launched. The schemes are then
        // compared in order, so MAILTO-HELP has to give mailto first and file second.
        QCOMPARE(HandleAboutLink(target), !schemes.isEmpty());
        QStringList launched;
        for (const QUrl &url : LaunchSeam::Take())
            launched << url.scheme();
        QCOMPARE(launched, schemes);
    }

    void mailGoesToTheSupportAddress()
    {
        HandleAboutLink(QStringLiteral("MAILTO"));
        QCOMPARE(LaunchSeam::Take(),
                 QList<QUrl>{QUrl(QStringLiteral("mailto:support@morvane.example?subject=Quillow%20support"))});
    }

    void helpOpensTheBuiltPageAtItsAnchor()
    {
        HandleAboutLink(QStringLiteral("HELP"));
        const auto launched = LaunchSeam::Take();
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].fragment(), QStringLiteral("help"));
        QVERIFY(launched[0].isLocalFile());
        // toLocalFile() leaves out the fragment, so the path can be opened as it is. The page must
        // hold an element with the id help, or the anchor would lead nowhere.
        QFile page(launched[0].toLocalFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("id=\"help\""));
    }
};

QTEST_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
