// Downloads from real servers on 127.0.0.1 through the dialog: what is
// shown, what lands in the documents folder, the progress bar, the catalogue
// and the URL history afterwards.
#include "common/Seams.h"
#include "DownloadFixture.h"

#include "platform/Registry.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Differs from the served files in both length and course name, so a check of either can tell old
// from new.
const QByteArray kOld = ScheduleBytes("Old course", 700);

// What the dialog showed at the end of a download, copied out because the dialog is gone when
// Download() returns.
struct Outcome {
    QList<MessageSeam::Shown> shown;
    int progress = -1;
    QString status;
    QString button;
    bool done = false;
};

} // namespace

// The servers start once for the whole run, while the store, the documents folder and the message
// recorder are renewed for each row. messages_ is optional so that init() can set up the recorder
// and cleanup() take it down again.
class TestDownload : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    TestServers servers_;
    CatalogueFixture f_;
    QString docs_;

    QString Docs(const QString &name) const { return docs_ + QDir::separator() + name; }

    // Types the URL and presses the button as a user would. The results are read straight after
    // click(), so this relies on the handler returning only when the transfer is over; answers to
    // message boxes must therefore be queued before the call.
    Outcome Download(const QString &url)
    {
        // This callback is how a stored file gets into f_.catalogue, on which the later
        // InCatalogue() checks depend.
        DownloadDialog dialog([this] { f_.catalogue->BuildCatalogue(); });
        dialog.show();
        DialogControl<QComboBox>(&dialog, IDC_DL_URL)->setEditText(url);
        DialogControl<QPushButton>(&dialog, IDC_DL_BUTTON_1)->click();
        Outcome out;
        out.shown = messages_->Take();
        out.progress = DialogControl<QProgressBar>(&dialog, IDC_DL_PROGRESS)->value();
        out.status = DialogControl<QLabel>(&dialog, IDC_DL_STATUS)->text();
        out.button = DialogControl<QPushButton>(&dialog, IDC_DL_BUTTON_1)->text();
        out.done = dialog.IsDone();
        return out;
    }

    // A database from the documents folder has the path of its file as key, so the full path finds
    // it; null when there is none.
    const ScheduleDatabase *InCatalogue(const QString &path) const
    {
        for (const ScheduleDatabase *db : f_.catalogue->Databases())
            if (db->key == path)
                return db;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        ClearProxyEnvironment();
        // Must come before the two steps that follow: it sets the certificate's path and creates
        // the folder that AddFile() writes to.
        QVERIFY(servers_.Start());
        TrustTestCertificate(servers_);
        // The sizes include exactly 1024 bytes and 1500, which is no multiple of it, so that both
        // a full and a partly filled last block are read.
        const QList<QPair<QString, QByteArray>> files = {
            {"term.xml", ScheduleBytes("Algebra", 5000)},
            {"k1024.xml", ScheduleBytes("Kilobyte", 1024)},
            {"odd.xml", ScheduleBytes("Odd", 1500)},
            {"my term.xml", ScheduleBytes("Spaced", 800)},
            {"plain", ScheduleBytes("Plain", 900)},
            {"junk.xml", "this is not a schedule <"},
            {"big.xml", ScheduleBytes("Big", 3 << 20)}, // more than the reader holds back
        };
        for (const auto &[name, bytes] : files)
            QVERIFY(servers_.AddFile(name, bytes));
    }

    void init()
    {
        // The recorder goes up before the catalogue is built, so that a message from the setup
        // cannot open a real box and block the run.
        messages_.emplace();
        f_.Build({}, "", ""); // an empty store: the catalogue makes "Default"
        QCOMPARE(f_.catalogue->Databases().size(), size_t(1));
        // Two levels down, so that a name climbing out would still land
        // inside the temporary folder where the test can see it.
        WriteTextSetting(Setting::DocumentsFolder, f_.dir.filePath("a/b/docs"));
        // Rows store under the same names, so the folder is emptied and made anew. The setting is
        // written first because DocumentsFolder() is what both calls go by.
        QDir(DocumentsFolder()).removeRecursively();
        QVERIFY(EnsureDocumentsFolder());
        docs_ = DocumentsFolder();
        // Built once more, now that the documents folder is the one just made.
        f_.catalogue->BuildCatalogue();
        // Drops what the setup may have recorded, so that a row sees the messages of its own
        // download alone.
        messages_->Take();
    }
    // Runs after a failed row as well, so the trust that the "not trusted" row takes away is back
    // for the next one.
    void cleanup()
    {
        messages_.reset();
        TrustTestCertificate(servers_);
    }

    // One row per kind of server reply. `stored` is the file expected in the
    // documents folder afterwards (empty: none); an `old` file is there
    // before; `message` is a part of the one error shown (empty: none).
    void transfer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("old");
        QTest::addColumn<int>("answer"); // to 65049: 1 Yes, 0 No
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("source"); // the server's file it must equal
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("progress"); // -1: not checked

        // The bar ends at 1000 when the reply announced its size and stays at 0 when it did not,
        // as the pairs of rows here show.
        QTest::newRow("exact size") << "{http}/sized/term.xml" << false << 0 << "term.xml" << "term.xml" << "" << 1000;
        QTest::newRow("no size") << "{http}/nosize/odd.xml" << false << 0 << "odd.xml" << "odd.xml" << "" << 0;
        QTest::newRow("3 MiB") << "{http}/sized/big.xml" << false << 0 << "big.xml" << "big.xml" << "" << 1000;
        QTest::newRow("3 MiB, no size") << "{http}/nosize/big.xml" << false << 0 << "big.xml" << "big.xml" << "" << 0;
        QTest::newRow("no size, 1024 bytes") << "{http}/nosize/k1024.xml" << false << 0 << "k1024.xml" << "k1024.xml"
                                             << "" << 0;
        QTest::newRow("exact size, 1024 bytes") << "{http}/sized/k1024.xml" << false << 0 << "k1024.xml"
                                                << "k1024.xml" << "" << 1000;
        // The escape is decoded before the last segment becomes a file name: my%20term.xml is
        // stored as "my term.xml".
        QTest::newRow("escaped space") << "{http}/sized/my%20term.xml" << false << 0 << "my term.xml"
                                       << "my term.xml" << "" << 1000;
        QTest::newRow("name without .xml") << "{http}/sized/plain" << false << 0 << "plain.xml" << "plain" << ""
                                           << 1000;
        QTest::newRow("query left out of the name") << "{http}/sized/term.xml?v=2" << false << 0 << "term.xml"
                                                    << "term.xml" << "" << 1000;
        QTest::newRow("https, trusted") << "{https}/sized/term.xml" << false << 0 << "term.xml" << "term.xml" << ""
                                        << 1000;
        QTest::newRow("ftp") << "{ftp}/term.xml" << false << 0 << "term.xml" << "term.xml" << "" << 1000;
        QTest::newRow("user agent") << "{http}/agent/term.xml" << false << 0 << "term.xml" << "term.xml" << ""
                                    << 1000;
        QTest::newRow("redirect to http") << "{http}/moved/term.xml" << false << 0 << "term.xml" << "term.xml" << ""
                                          << 1000;
        QTest::newRow("replace, Yes") << "{http}/sized/term.xml" << true << 1 << "term.xml" << "term.xml" << ""
                                      << 1000;

        QTest::newRow("404") << "{http}/missing.xml" << false << 0 << "" << "" << "404 Not Found" << -1;
        // 550 is the FTP reply code for a file that is not available.
        QTest::newRow("ftp, no such file") << "{ftp}/missing.xml" << false << 0 << "" << "" << "550 " << -1;
        // A redirect is held to the same protocols as a typed URL: this row and "file: typed"
        // expect the same refusal.
        QTest::newRow("redirect to file:") << "{http}/redirect/term.xml" << false << 0 << "" << ""
                                           << "Protocol \"file\" not supported" << -1;
        QTest::newRow("redirect loop") << "{http}/loop/term.xml" << false << 0 << "" << "" << "redirects" << -1;
        QTest::newRow("file: typed") << "file:///etc/passwd" << false << 0 << "" << ""
                                     << "Protocol \"file\" not supported" << -1;
        // The missing first letter lets the text match both "Connect" and "connect".
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/term.xml" << false << 0 << "" << ""
                                          << "onnect" << -1;
        QTest::newRow("stops halfway") << "{http}/half/term.xml" << false << 0 << "" << "" << "transfer closed"
                                       << -1;
        // Yes allows the replacement, but the old file must survive a transfer that breaks off, so
        // it may not be touched before the new one is complete.
        QTest::newRow("stops halfway, Yes to replace") << "{http}/half/term.xml" << true << 1 << "" << ""
                                                       << "transfer closed" << -1;
        QTest::newRow("stalls") << "{http}/stall/term.xml" << false << 0 << "" << "" << "too slow" << -1;
        // The bar stands at 1000 despite the error, since the bytes did arrive and the contents
        // are what is refused.
        QTest::newRow("not a schedule") << "{http}/sized/junk.xml" << false << 0 << "" << ""
                                        << LoadString(IDS_DL_ERR_NOT_SCHEDULE) << 1000;
        QTest::newRow("size 0 counts as 128 MiB") << "{http}/zero/empty.xml" << false << 0 << "" << ""
                                                  << LoadString(IDS_DL_ERR_NOT_SCHEDULE) << 0;
        // This one can be refused by its announced size; the next announces none, so there the
        // limit has to be applied to the bytes as they arrive.
        QTest::newRow("announced over 256 MiB") << "{http}/large/big.xml" << false << 0 << "" << ""
                                                << LoadString(IDS_DL_ERR_TOO_LARGE) << -1;
        QTest::newRow("no size, over 256 MiB") << "{http}/endless/big.xml" << false << 0 << "" << ""
                                               << LoadString(IDS_DL_ERR_TOO_LARGE) << -1;
        QTest::newRow("https, not trusted") << "{https}/sized/term.xml" << false << 0 << "" << ""
                                            << "certificate" << -1;
        // Declining is not an error: no message follows the question, and the old file stays.
        QTest::newRow("replace, No") << "{http}/sized/term.xml" << true << 0 << "" << "" << "" << -1;
    }

    // Puts the old file in place if the row has one, downloads, then checks in turn the messages,
    // the documents folder, the dialog, the catalogue and the URL history.
    void transfer()
    {
        QFETCH(QString, url);
        QFETCH(bool, old);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(int, progress);
        url = servers_.Url(url);
        // Trust hangs on the row's name: a tag containing "not trusted" gets no certificate.
        // Renaming that row would change what it tests.
        if (QByteArray(QTest::currentDataTag()).contains("not trusted"))
            TrustTestCertificate(servers_, false);

        // Rows that store nothing have no name to go by. term.xml is the name the rows with an old
        // file ask for, so the old file lies where the download would go.
        const QString target = Docs(stored.isEmpty() ? QStringLiteral("term.xml") : stored);
        if (old) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size());
            // Closing writes out the buffer, so the catalogue built next reads the complete file.
            file.close();
            f_.catalogue->BuildCatalogue();
            MessageAnswerQueue(answer);
        }
        const Outcome out = Download(url);

        // The messages: the question when a file was there, then the error.
        QList<MessageSeam::Shown> shown = out.shown;
        // The question comes before any error, so it is taken off the list and what remains must
        // be the error alone.
        if (old) {
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.takeFirst().text,
                     LoadString(IDS_ASK_REPLACE_FILE).replace(QStringLiteral("%s"), target));
        }
        if (message.isEmpty()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.isEmpty() ? QString() : shown.first().text));
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().text.contains(message), qPrintable(shown.first().text));
            QCOMPARE(shown.first().icon, MsgIcon::Stop);
        }

        // The documents folder: the new file, the old one untouched, or nothing;
        // never a partial or temporary file.
        QMap<QString, QByteArray> expected;
        if (!stored.isEmpty()) {
            QFile file(servers_.Www(source));
            QVERIFY(file.open(QIODevice::ReadOnly));
            expected.insert(target, file.readAll());
        } else if (old) {
            expected.insert(target, kOld);
        }
        // Names and bytes are compared together, so a left-over partial file shows up as an extra
        // key and a damaged old file as different bytes.
        QCOMPARE(FilesBelow(docs_), expected);

        const bool success = !stored.isEmpty();
        QCOMPARE(out.done, success);
        // After a failure the button still offers the download, so the user can try again in the
        // same dialog.
        QCOMPARE(out.button, LoadString(success ? IDS_DL_BUTTON_OK : IDS_DL_BUTTON_DOWNLOAD));
        if (success)
            QCOMPARE(out.status, LoadString(IDS_DL_SUCCESS));
        if (progress >= 0)
            QCOMPARE(out.progress, progress);

        // The catalogue holds the new file as a database (or the old one still).
        const ScheduleDatabase *db = InCatalogue(target);
        // After a failed or declined replacement the old file's database must still be listed,
        // hence success or old.
        QCOMPARE(db != nullptr, success || old);
        if (success) {
            QCOMPARE(db->courses.size(), size_t(1));
            // Old and new file share one key, so finding the database is not enough: its course
            // shows that the new contents were read.
            QVERIFY(db->courses.front()->name != u"Old course");
        }

        // The typed URL went to slot 9 before anything was fetched.
        QCOMPARE(RegReadString(UrlHistoryName(9)), url);
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), 9);
    }

    // Whatever the last segment says, nothing is written outside the folder.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        // The id of the string the one message must show, or 0 where the name is accepted.
        QTest::addColumn<int>("refusal");

        // %2F decodes to a slash, which turns the segment into ../../x.xml; what follows the last
        // slash, x.xml, is the name.
        QTest::newRow("encoded slashes climbing out") << "/..%2F..%2Fx.xml" << "x.xml" << 0;
        // Two dots name the parent folder, not a file, so this counts as having no name.
        QTest::newRow("encoded dot-dot") << "/%2e%2e" << "" << int(IDS_DL_ERR_NO_FILE_NAME);
        QTest::newRow("encoded dot-dot, upper case") << "/%2E%2E" << "" << int(IDS_DL_ERR_NO_FILE_NAME);
        QTest::newRow("NUL in the name") << "/a%00b.xml" << "" << int(IDS_DL_ERR_BAD_FILE_NAME);
        QTest::newRow("line break in the name") << "/a%0Ab.xml" << "" << int(IDS_DL_ERR_BAD_FILE_NAME);
        QTest::newRow("no name") << "/" << "" << int(IDS_DL_ERR_NO_FILE_NAME);
        QTest::newRow("blank name") << "/dir/%20%20" << "" << int(IDS_DL_ERR_NO_FILE_NAME);
        // %5C is a backslash and separates like a slash, so x\..\y.xml comes down to y.xml.
        QTest::newRow("backslashes") << "/x%5C..%5Cy.xml" << "y.xml" << 0;
        QTest::newRow("option-like name") << "/-rf.xml" << "-rf.xml" << 0;
        // With its extension the name has 304 characters, more than the 255 bytes Linux file
        // systems commonly allow for one name.
        QTest::newRow("300 characters") << "/" + QString(300, u'n') + ".xml" << "" << int(IDS_DL_ERR_NAME_TOO_LONG);
    }

    // Compares the temporary folder before and after the download, with the documents folder's
    // files sorted out into a map of their own.
    void hostileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(int, refusal);
        QMap<QString, QByteArray> outside = FilesBelow(f_.dir.path());

        const Outcome out = Download(servers_.Url("{http}") + path);

        QMap<QString, QByteArray> after = FilesBelow(f_.dir.path());
        QMap<QString, QByteArray> inDocs;
        for (auto it = after.begin(); it != after.end();) {
            // The separator at the end matters: a sibling folder whose name merely begins like
            // this one counts as outside.
            if (it.key().startsWith(docs_ + QDir::separator())) {
                inDocs.insert(it.key(), it.value());
                // erase() returns the entry after the removed one, so the iterator moves on by
                // itself only in the other branch.
                it = after.erase(it);
            } else {
                ++it;
            }
        }
        QCOMPARE(after.keys(), outside.keys()); // no file appeared outside the folder
        if (refusal) {
            QCOMPARE(out.shown.size(), 1);
            QCOMPARE(out.shown.first().text, LoadString(refusal));
            QVERIFY(inDocs.isEmpty());
        } else {
            QVERIFY(out.shown.isEmpty());
            QCOMPARE(inDocs.keys(), QStringList{Docs(stored)});
        }
    }

private:
    // Turns the answer column into a queued reply. It goes to the recorder init() made for this
    // row and must be queued before Download().
    void MessageAnswerQueue(int answer) { messages_->Answer(answer ? MsgAnswer::Yes : MsgAnswer::No); }
};

// The dialog is a widget and needs the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestDownload)
#include "tst_download.moc"
