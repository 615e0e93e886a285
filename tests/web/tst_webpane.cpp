// The web page mode on the real viewer module: pages from a server on
// 127.0.0.1, the timeout, the About page and its links, and the way out when
// the module is missing or refuses.
#include "common/Seams.h"
#include "app/About.h"
#include "platform/AppSettings.h"
#include "platform/MessageBox.h"
#include "platform/gui/ExternalPrograms.h"
#include "platform/gui/HtmlViewerLibrary.h"
#include "view/web/WebPane.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QLibrary>

namespace {

// A web server in the test: answers every request with one page, or accepts
// and never answers.
class PageServer : public QTcpServer {
public:
    // Listens on a port that the system picks, since listen is given none; Url reads it back, so
    // servers can exist side by side without clashing. With silent set, requests are read and
    // counted but get no reply.
    explicit PageServer(QByteArray page, bool silent = false) : page_(std::move(page)), silent_(silent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop drains them until
            // nextPendingConnection returns null.
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                // The socket is the context object, so the connection goes when the socket does
                // and Answer is not called for a dead one.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url(const QString &path = QStringLiteral("/course")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    int requests = 0;

private:
    // Collects the bytes of each socket until the blank line that ends the request head. Only the
    // head is looked at; the path and method make no difference to the reply.
    void Answer(QTcpSocket *socket)
    {
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        // A request may arrive in fragments: "GET /course HTTP/1.1\r\nHo" has no blank line yet,
        // so it stays in pending_ uncounted and the next readyRead adds to it.
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        request.clear();
        // The connection stays open without a reply, so the client can only give up by its own
        // timeout.
        if (silent_)
            return;
        // The length is that of the byte array, so it counts bytes as HTTP requires, not
        // characters.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: " + QByteArray::number(page_.size()) + "\r\n\r\n" + page_);
        // Closes only after the bytes still waiting have been written, so the page is not cut
        // short.
        socket->disconnectFromHost();
    }
    QByteArray page_;
    bool silent_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// Runs the script through the probe module and waits for its value. A missing probe, a widget it
// does not accept or a script that gives no answer in time yields an invalid QVariant.
QVariant RunScript(QWidget *viewer, const QString &script)
{
    using Probe = bool (*)(QWidget *, const QString *, QVariant *);
    // Resolved at the first call and kept. By then a case has made a viewer, so the application
    // object exists before the probe module is loaded.
    static const auto probe = reinterpret_cast<Probe>(QLibrary::resolve(QStringLiteral(QUILLOW_PROBE_PATH), "ProbeScript"));
    QVariant result;
    if (!probe || !probe(viewer, &script, &result))
        return {};
    return result;
}

// Where the link with this href (as written) sits in the view.
QRect LinkBox(QWidget *viewer, const QString &href)
{
    // getAttribute compares the href as the page wrote it, such as MAILTO; the href property would
    // give it resolved against the page's address. The box is turned into a plain array so that it
    // arrives as a list of four numbers.
    const QVariantList r = RunScript(viewer, QStringLiteral("(r => [r.x, r.y, r.width, r.height])([...document.links]"
                                                            ".find(a => a.getAttribute('href') == '%1')"
                                                            ".getBoundingClientRect())")
                                                 .arg(href))
                               .toList();
    // If no link matches, the script fails and there is no list of four, so the caller gets a null
    // rectangle whose isValid is false.
    return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
}

// Repeats the script until it gives true or 15 seconds pass. It may run many times, so a script
// with side effects must make them only when it succeeds.
bool WaitForScript(QWidget *viewer, const QString &script)
{
    return QTest::qWaitFor([&] { return RunScript(viewer, script).toBool(); }, 15000);
}

// Stands in for the schedule view: its web page mode is the pane.
struct FakeView : QWidget {
    enum ViewMode { Timetable, WebPage = 3 };
    FakeView() : pane(this) { resize(240, 270); }
    void SetViewMode(ViewMode m) { mode = m; }
    // The mode must be set before the refresh, because the pane is shown only when the mode is
    // already WebPage.
    void RefreshView()
    {
        if (mode == WebPage)
            pane.Show();
        ++refreshes;
    }
    WebPane *Web() { return &pane; }
    WebPane pane;
    // Starts as Timetable, so a mode that is still Timetable after ShowAbout means the web page
    // mode was not entered.
    ViewMode mode = Timetable;
    int refreshes = 0;
};

} // namespace

// initTestCase loads the real viewer module once, and the cases that need it hand that library to
// a pane of their own. Opened addresses and message boxes are recorded by the seams, so a case can
// check that something was launched, shown or left alone. The case without a viewer uses a
// separate library that fails to load.
class TestWebPane : public QObject {
    Q_OBJECT
    Seams::Messages messages_; // for the whole run
private slots:
    void initTestCase()
    {
        // Mapped ahead as a start maps it: every case below runs after the
        // mapping has let go, on the load's own reference.
        HtmlViewerMapping ahead;
        ahead.Map(QStringLiteral(QUILLOW_HTMLVIEW_PATH));
        // If this fails, Qt Test skips the remaining cases, which all rely on a working test
        // set-up.
        QVERIFY(library_.Load(QStringLiteral(QUILLOW_HTMLVIEW_PATH)));
    }
    void init()
    {
        // Runs before every case and every data row, so what an earlier one launched or showed
        // does not enter the counts of the next.
        LaunchSeam::Record();
        messages_.Take();
    }

    void viewerMadeOnceOnePixelBeyond()
    {
        QWidget host;
        host.resize(240, 270);
        host.show();
        WebPane pane(&host);
        pane.SetLibrary(&library_);
        // Giving the pane a library does not make the viewer yet; the first Show does.
        QVERIFY(!pane.HasViewer());
        QVERIFY(pane.Show());
        QWidget *viewer = pane.Viewer();
        QVERIFY(viewer->inherits("QWebEngineView"));
        // The viewer overlaps the host by one pixel on each side: 240 by 270 becomes 242 by 272,
        // starting at -1, -1.
        QCOMPARE(viewer->geometry(), QRect(-1, -1, 242, 272));
        pane.Hide();
        QVERIFY(!viewer->isVisible());
        QVERIFY(pane.Show());
        // The same pointer shows that Hide kept the viewer and the second Show used it again.
        QCOMPARE(pane.Viewer(), viewer);
        host.resize(300, 200);
        pane.Resize(host.size());
        QCOMPARE(viewer->geometry(), QRect(-1, -1, 302, 202));
    }

    void pageFromServerEndsBusyCursor()
    {
        PageServer server("<html><body><p id=\"c\">Course home</p>"
                          "<a id=\"f\" href=\"file:///etc/passwd\">f</a>"
                          "<img id=\"p\" src=\"quillow-page:/page/1\"></body></html>");
        QWidget host;
        host.resize(240, 270);
        host.show();
        WebPane pane(&host);
        pane.SetLibrary(&library_);
        int webModeRequests = 0;
        // Plays the part of the owning view: the pane asks for the web page mode, and the owner
        // answers by showing it.
        pane.requestWebMode = [&] {
            ++webModeRequests;
            pane.Show();
        };
        pane.OpenUrl(server.Url());
        // No events are processed between OpenUrl and these checks, so the request, the indicator
        // and the busy cursor must all come from the call itself.
        QCOMPARE(webModeRequests, 1);
        QVERIFY(pane.LoadIndicator());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.LoadIndicator(), 15000);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(RunScript(pane.Viewer(), "document.getElementById('c').textContent").toString(),
                 QStringLiteral("Course home"));
        // A web page reaches neither local files nor the program's own pictures.
        QCOMPARE(RunScript(pane.Viewer(), "document.getElementById('p').naturalWidth").toInt(), 0);
        RunScript(pane.Viewer(), "document.getElementById('f').click()");
        // A navigation would start after the click returns, so it is given time before the address
        // is compared.
        QTest::qWait(300);
        QCOMPARE(RunScript(pane.Viewer(), "location.href").toString(), server.Url());
        QVERIFY(messages_.Take().isEmpty());
        QVERIFY(LaunchSeam::Take().isEmpty());
    }

    void silentServerTimesOutOnce()
    {
        PageServer server("", true);
        QWidget host;
        host.show();
        WebPane pane(&host);
        pane.SetLibrary(&library_);
        pane.SetLoadTimeoutForTests(700);
        pane.OpenUrl(server.Url());
        QVERIFY(pane.LoadIndicator());
        QTRY_VERIFY_WITH_TIMEOUT(!pane.LoadIndicator(), 10000);
        // Longer than the 700 ms timeout, so a timer that fired again would add a second message
        // and fail the count below.
        QTest::qWait(1000);
        const auto shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("The web page failed to load within the timeout period."));
        QCOMPARE(shown[0].icon, MsgIcon::Warning);
        // Shows that the page was really asked for and the wait was for the reply. The engine may
        // ask more than once, hence no exact count.
        QVERIFY(server.requests >= 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // In the viewer only web addresses are opened; FTP goes to the browser and
    // everything else is refused before anything is shown.
    void addressesWithTheViewer_data()
    {
        QTest::addColumn<QString>("address");
        // The result names what must follow: "refused" is one message, "browser" is one launch,
        // and "viewer" is a viewer with a load under way. The other two effects must be absent in
        // each row.
        QTest::addColumn<QString>("result");
        QTest::newRow("file") << "file:///etc/passwd" << "refused";
        QTest::newRow("javascript") << "javascript:alert(1)" << "refused";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "refused";
        QTest::newRow("option") << "--help" << "refused";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << "browser";
        QTest::newRow("https") << "https://127.0.0.1:9/" << "viewer";
        QTest::newRow("no scheme") << "127.0.0.1:9/course" << "viewer";
    }
    void addressesWithTheViewer()
    {
        QFETCH(QString, address);
        QFETCH(QString, result);
        QWidget host;
        WebPane pane(&host);
        pane.SetLibrary(&library_);
        pane.OpenUrl(address);
        const auto shown = messages_.Take();
        const auto launched = LaunchSeam::Take();
        QCOMPARE(pane.HasViewer(), result == "viewer");
        QCOMPARE(pane.LoadIndicator(), result == "viewer");
        QCOMPARE(launched.size(), result == "browser" ? 1 : 0);
        QCOMPARE(shown.size(), result == "refused" ? 1 : 0);
        // Lets the load finish before the pane is destroyed.
        if (result == "viewer")
            QTRY_VERIFY_WITH_TIMEOUT(!pane.LoadIndicator(), 15000); // refused port: the error page
    }

    void aboutPageShowsLogoAndReportsLinks()
    {
        FakeView view;
        view.show();
        view.pane.SetLibrary(&library_);
        QStringList links;
        // The pane reports the href as written; the handler turns it into a launch, so both the
        // raw link and the resulting address can be checked.
        connect(&view.pane, &WebPane::LinkTapped, this, [&](const QString &href) {
            links << href;
            HandleAboutLink(href);
        });
        // The mark window.seen belongs to one page. In the second round the old page still carries
        // it and gives false, so the wait ends only when a new page has replaced it.
        for (int round = 0; round < 2; ++round) { // built anew each time, never twice over
            ShowAbout(view, true);
            QCOMPARE(view.mode, FakeView::WebPage);
            // A page not seen before, its one picture loaded.
            QVERIFY(WaitForScript(view.pane.Viewer(), "(() => { if (window.seen || document.images.length != 1 "
                                                      "|| !document.images[0].complete) return false; "
                                                      "return window.seen = true; })()"));
        }
        const QImage logo(QStringLiteral(":/bitmaps/bitmap-1.png"));
        QVERIFY(!logo.isNull());
        // An image that failed to load also counts as complete, but its natural size is 0, so the
        // size is compared with that of the bitmap itself.
        QCOMPARE(RunScript(view.pane.Viewer(), "document.images[0].naturalWidth").toInt(), logo.width());
        QCOMPARE(RunScript(view.pane.Viewer(), "document.images[0].naturalHeight").toInt(), logo.height());
        const QString text = RunScript(view.pane.Viewer(), "document.body.innerText").toString();
        // Exactly one, since a page added to the previous one would hold the version twice.
        QCOMPARE(text.count(QStringLiteral("Quillow v1.2.2")), 1);
        QVERIFY(text.contains(QStringLiteral("For support, send an e-mail to support@morvane.example.")));
        QVERIFY(text.contains(QStringLiteral("[Help]")));

        for (const char *link : {"MAILTO", "HELP"}) {
            const QRect box = LinkBox(view.pane.Viewer(), QLatin1String(link));
            QVERIFY(box.isValid());
            // The engine takes mouse input in a child widget, reached through the focus proxy; a
            // click sent to the view itself would not get to the page.
            QWidget *input = view.pane.Viewer()->focusProxy();
            QVERIFY(input);
            QTest::mouseClick(input, Qt::LeftButton, {}, box.center());
            // The tap is reported later, so the list is awaited: one entry after MAILTO, two after
            // HELP.
            QTRY_COMPARE_WITH_TIMEOUT(links.size(), link == QLatin1String("MAILTO") ? 1 : 2, 10000);
        }
        QCOMPARE(links, (QStringList{"MAILTO", "HELP"}));
        const auto launched = LaunchSeam::Take();
        QCOMPARE(launched.size(), 2);
        QCOMPARE(launched[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(launched[1].fragment(), QStringLiteral("help"));
        // The view stays on the About page.
        QTest::qWait(200);
        QCOMPARE(RunScript(view.pane.Viewer(), "document.images.length").toInt(), 1);
    }

    void withoutTheViewerAboutIsTheDialog_data()
    {
        QTest::addColumn<QString>("module");
        // The two ways of failing: a path with no file, and a module that can be opened but whose
        // InitHTMLControl returns 0.
        QTest::newRow("missing") << QDir::temp().filePath("no-such-viewer.so");
        QTest::newRow("refuses") << QStringLiteral(QUILLOW_FAILING_VIEWER_PATH);
    }
    void withoutTheViewerAboutIsTheDialog()
    {
        QFETCH(QString, module);
        HtmlViewerLibrary library;
        QVERIFY(!library.Load(module));
        QVERIFY(!library.IsLoaded());
        FakeView view;
        view.pane.SetLibrary(&library);
        QString version;
        // ShowAbout blocks while its modal dialog is open, so the timer is set beforehand and
        // fires inside the dialog's own event loop. It reads the version and accepts the dialog,
        // which lets ShowAbout return.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            version = dialog->findChild<QLabel *>(QStringLiteral("1019"))->text();
            dialog->accept();
        });
        ShowAbout(view, library.IsLoaded());
        QCOMPARE(version, QStringLiteral("1.2.2"));
        QCOMPARE(view.mode, FakeView::Timetable);
        QVERIFY(!view.pane.HasViewer());

        // Show homepage then uses the desktop's browser.
        view.pane.OpenUrl(QStringLiteral("http://127.0.0.1:9/course"));
        // The address reaches the browser unchanged, with no message and no load indicator.
        QCOMPARE(LaunchSeam::Take(), QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/course"))});
        QVERIFY(messages_.Take().isEmpty());
        QVERIFY(!view.pane.LoadIndicator());
    }

private:
    HtmlViewerLibrary library_;
};

// Makes a full QApplication, which the widgets and the viewer need.
QTEST_MAIN(TestWebPane)
#include "tst_webpane.moc"
