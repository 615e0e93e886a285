/*
 * Runs real servers for download tests and gives them the means to prepare files and inspect
 * results. TestServers owns a temporary folder and a child process: Start() makes the served
 * folder, a default file and a certificate, then starts the child and reads its ports from a line
 * of JSON. Files can be added and Url() used only after that. TrustTestCertificate passes the
 * certificate on to UrlReader, where it holds until the next call, and FilesBelow takes the
 * snapshots that tests compare.
 */
#pragma once
// HTTP, HTTPS and FTP servers on 127.0.0.1 (servers.py), a catalogue over a
// documents folder two levels down a temporary folder, and the download
// dialog driven through its buttons.
#include "storage/CatalogueFixture.h"

#include "download/DownloadDialog.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/net/UrlReader.h"
#include "storage/DocumentsFolder.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

// A schedule document of exactly `size` bytes with one course.
inline QByteArray ScheduleBytes(const QByteArray &course, int size)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule generator=\"Quillow\"><course name=\""
        + course + "\">";
    const QByteArray tail = "</course></schedule>\n";
    // The padding makes up the difference: for "Odd" at 1500 bytes the head has 88 and the tail
    // 21, so 1391 are added. A size below head plus tail gets no padding, so callers must ask for
    // more.
    return head + QByteArray(std::max<qsizetype>(0, size - head.size() - tail.size()), 'n') + tail;
}

struct TestServers {
    QTemporaryDir dir;
    QProcess process;
    int http = 0, https = 0, ftp = 0;
    QString certFile;

    QString Www(const QString &name = QString()) const { return dir.filePath(QStringLiteral("www/") + name); }

    bool AddFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Www(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The certificate signs itself, so one file serves both as the server's certificate and as the
    // authority to trust. The address is in subjectAltName because that is where clients look for
    // it.
    bool MakeCertificate()
    {
        certFile = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                       certFile});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }

    bool Start()
    {
        if (!QDir().mkpath(Www()) || !AddFile("default.xml", ScheduleBytes("Default course", 600))
            || !MakeCertificate())
            return false;
        // Error output goes straight to the test's own, which leaves standard output to the line
        // with the ports.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUILLOW_PYTHON),
                      {QStringLiteral(QUILLOW_TEST_SERVERS), Www(), certFile, dir.filePath("key.pem")});
        if (!process.waitForStarted() || !process.waitForReadyRead(30000))
            return false;
        const QJsonObject ports = QJsonDocument::fromJson(process.readLine()).object();
        http = ports.value("http").toInt();
        https = ports.value("https").toInt();
        ftp = ports.value("ftp").toInt();
        // A missing or malformed entry reads as 0, so a server that did not come up makes the
        // start fail.
        return http && https && ftp;
    }

    // Closing the child's input lets it end by itself within three seconds, otherwise it is
    // killed. This happens before dir, a member, deletes the folder being served.
    ~TestServers()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished();
    }

    QString Url(QString pattern) const
    {
        pattern.replace("{http}", QStringLiteral("http://127.0.0.1:%1").arg(http));
        pattern.replace("{https}", QStringLiteral("https://127.0.0.1:%1").arg(https));
        pattern.replace("{ftp}", QStringLiteral("ftp://127.0.0.1:%1").arg(ftp));
        return pattern;
    }
};

// Every file below root, with its bytes, for checking what a download wrote.
inline QMap<QString, QByteArray> FilesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The marker keeps an unreadable file apart from an empty one.
        files.insert(it.filePath(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

template <class T> T *DialogControl(QWidget *dialog, int id)
{
    // Controls carry their decimal id as object name; an unknown id or a wrong type T gives null.
    return dialog->findChild<T *>(QString::number(id));
}

// Proxies from the environment would take loopback requests elsewhere.
inline void ClearProxyEnvironment()
{
    for (const char *name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTPS_PROXY", "FTP_PROXY",
                             "ALL_PROXY"})
        qunsetenv(name);
    qputenv("no_proxy", "127.0.0.1");
}

inline void TrustTestCertificate(const TestServers &servers, bool trusted = true)
{
    UrlReader::TestOverrides overrides;
    overrides.caFile = trusted ? servers.certFile : QString();
    // Short limits, so that the rows with a dead or stalled server end within seconds.
    overrides.connectTimeoutSeconds = 5;
    overrides.lowSpeedSeconds = 2;
    UrlReader::SetTestOverrides(overrides);
}
