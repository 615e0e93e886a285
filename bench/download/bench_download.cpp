// Downloads 20 MB and 200 MB from a loopback HTTP server (Python's
// http.server) with Quillow's transfer (512-byte reads into a file) and with
// the curl command-line tool in the same run, and prints the throughput
// ratio (target: at least 0.9 of curl) and the resident memory after each
// size (it must not grow with the size).
#include "download/DownloadTransfer.h"
#include "platform/net/UrlReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each size is fetched this many times by both tools, and the fastest run of each is the one
// compared.
constexpr int kRounds = 5;

// "VmRSS" or "VmHWM" of this process, in KiB.
long StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The field is passed with its colon, and the extra 1 skips the tab after it: for "VmRSS:", a
    // line "VmRSS:\t   51200 kB" is cut at 7, trimmed to "51200 kB" and gives 51200.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
    // An unreadable status file and an absent field give the same -1, which main prints as it is.
    return -1;
}

bool MakeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char('a' + (i * 7919) % 26);
    // The last write is cut to what is left, so the file has exactly the given number of bytes
    // even when that is no multiple of the 1 MiB block.
    for (qint64 done = 0; done < bytes; done += block.size())
        if (file.write(block.constData(), std::min<qint64>(block.size(), bytes - done)) < 0)
            return false;
    return true;
}

double QuillowSeconds(const QString &url, const QString &out, qint64 expected)
{
    // The clock starts before the reader exists, so that opening the connection counts, as curl's
    // whole process start does in CurlSeconds.
    QElapsedTimer clock;
    clock.start();
    UrlReader reader;
    QFile file(out);
    if (!reader.Open(url) || !file.open(QIODevice::WriteOnly))
        return -1;
    const auto result = DownloadTransfer::Copy(reader, file, DownloadTransfer::TotalFor(reader.Size()));
    // Closing flushes what QFile still buffers, so it has to come before the clock is read.
    file.close();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // A transfer that ends early would look fast; it only counts when the status is Done and the
    // byte count is the file's full size. -1 stands for failure, and main stops on it.
    return result.status == DownloadTransfer::Result::Done && result.done == expected ? seconds : -1;
}

double CurlSeconds(const QString &url, const QString &out)
{
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    // With -f an HTTP error becomes a non-zero exit code instead of a saved error page. No shell
    // is involved, so the "*" reaches curl unexpanded and turns proxies off for every host.
    curl.start(QStringLiteral("curl"), {"-s", "-f", "--noproxy", "*", "-o", out, url});
    // The limit is ten minutes. waitForFinished also returns false when curl could not be started
    // at all.
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<qint64> sizes = {qint64(20) << 20, qint64(200) << 20};
    // Each file is named after its size in bytes, and the same number later forms the URL: 20 MB
    // is /20971520.
    for (qint64 size : sizes)
        if (!MakeFile(dir.filePath(QString::number(size)), size))
            return std::fprintf(stderr, "cannot write the test files\n"), 1;

    QProcess server;
    server.setWorkingDirectory(dir.path());
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port. The script prints it only after the server object
    // is bound and listening, so once the line arrives, connections can be made.
    server.start(QStringLiteral("python3"),
                 {"-u", "-c",
                  "import http.server as h\n"
                  "s = h.ThreadingHTTPServer(('127.0.0.1', 0), h.SimpleHTTPRequestHandler)\n"
                  "print(s.server_address[1], flush=True)\n"
                  "s.serve_forever()\n"});
    if (!server.waitForReadyRead(30000))
        return std::fprintf(stderr, "the HTTP server did not start\n"), 1;
    const int port = server.readLine().trimmed().toInt();
    // Set before the first transfer, so that code in this process that honours no_proxy connects
    // directly; curl has its own option for this.
    qputenv("no_proxy", "127.0.0.1");

    std::printf("%-8s %12s %12s %8s %14s %14s\n", "size", "quillow MB/s", "curl MB/s", "ratio", "RSS KiB after",
                "peak RSS KiB");
    int failures = 0;
    for (qint64 size : sizes) {
        const QString url = QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(size);
        const QString out = dir.filePath(QStringLiteral("out"));
        // Larger than any real time, so the first round always replaces both.
        double quillow = 1e9, curl = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            // The two take turns within a round, so a change in the machine's load tends to touch
            // both. They write to the same output file, one after the other.
            const double q = QuillowSeconds(url, out, size);
            const double c = CurlSeconds(url, out);
            if (q < 0 || c < 0)
                return std::fprintf(stderr, "a download failed\n"), 1;
            quillow = std::min(quillow, q);
            curl = std::min(curl, c);
        }
        const double mb = size / 1e6;
        // Both moved the same bytes, so the ratio of throughputs is the inverse ratio of times:
        // 0.25 s here against 0.20 s for curl gives 0.80, which counts as a miss.
        const double ratio = curl / quillow;
        failures += ratio < 0.9;
        // Curl and the server are separate processes, so these figures cover only this one. VmHWM
        // is the peak since the process started, so the second row's peak can't be lower than the
        // first's.
        std::printf("%-8s %12.0f %12.0f %8.2f %14ld %14ld\n", qPrintable(QStringLiteral("%1 MB").arg(size >> 20)),
                    mb / quillow, mb / curl, ratio, StatusKiB("VmRSS:"), StatusKiB("VmHWM:"));
    }
    // serve_forever does not return by itself, so the server is killed, then waited for before its
    // directory is removed.
    server.kill();
    server.waitForFinished();
    std::printf("target: ratio >= 0.90 at every size%s; resident memory the same for both sizes\n",
                failures ? " (missed)" : "");
    return 0;
}
