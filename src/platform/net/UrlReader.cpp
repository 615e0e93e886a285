/*
 * Turns libcurl's push-style callbacks into blocking reads. Open configures the easy handle, hands
 * it to the multi handle and drives it until an answer is in. Each Read drives it further until
 * enough bytes have gathered, so libcurl makes progress only while one of these two runs. The
 * callbacks run inside those drives on the caller's thread and fill the buffer and response fields
 * in Impl without a lock. The abort flag is the exception: another thread may set it. A failure is
 * sticky, and later reads return -1.
 */
#include "platform/net/UrlReader.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer below one byte a second for this long has stalled.
constexpr long kLowSpeedSeconds = 60;
constexpr long kMaxRedirects = 10;
// The longest single wait for network activity; Abort ends it early through curl_multi_wakeup.
constexpr int kPollMilliseconds = 200;
constexpr const char *kProtocols = "http,https,ftp";
// Received bytes not yet read beyond this make libcurl hold back (pause)
// until the reader catches up: memory stays flat however fast the server is.
constexpr size_t kHighWater = 256 * 1024;

std::mutex &OverridesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold OverridesMutex while using the returned reference. Values are read once per Open, so a
// change affects only readers opened afterwards.
UrlReader::TestOverrides &Overrides()
{
    static UrlReader::TestOverrides overrides;
    return overrides;
}

void GlobalInit()
{
    // The static flag is shared by all readers, so constructing several at once on different
    // threads still initialises libcurl once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithDigits(const std::string &line)
{
    // isdigit is undefined for negative values, hence the casts: a byte above 127 may be negative
    // as a plain char.
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0]))
        && std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
}

bool StartsWithNoCase(const std::string &line, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return line.size() >= n && strncasecmp(line.c_str(), prefix, n) == 0;
}

// Failures that are the FTP server's own reply, explained by its last line.
bool IsServerReply(CURLcode code)
{
    switch (code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_PORT_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

// libcurl keeps raw pointers to this object and to errorBuffer, so it must stay at one address
// until the easy handle is cleaned up.
struct UrlReader::Impl {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    bool added = false;
    bool paused = false; // receiving held back until the reader catches up

    std::string pending; // bytes received and not yet read, from readPos on
    size_t readPos = 0;
    bool finished = false;
    // Stays CURLE_OK while the transfer runs, so it tells success from failure only together with
    // finished.
    CURLcode result = CURLE_OK;

    long status = 0;          // of the HTTP response being received
    bool sawLocation = false; // that response redirects
    bool headersDone = false; // the final response's headers are in
    std::string lastResponse;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QString error;
    bool serverRefused = false;
    bool failed = false;

    std::atomic<bool> aborted{false};

    size_t Available() const { return pending.size() - readPos; }

    static size_t OnData(char *data, size_t size, size_t count, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        // Taking fewer bytes than offered makes libcurl end the transfer with an error.
        if (d->aborted)
            return 0;
        if (d->Available() >= kHighWater) {
            d->paused = true;
            return CURL_WRITEFUNC_PAUSE; // libcurl keeps these bytes and hands them over again
        }
        // Drops the consumed front only once it makes up at least half the buffer, so no more
        // bytes are moved than are discarded. With 1000 bytes held and 500 read, the 500 unread
        // ones move to the front; with 400 read, nothing moves yet.
        if (d->readPos > 0 && d->readPos * 2 >= d->pending.size()) {
            d->pending.erase(0, d->readPos);
            d->readPos = 0;
        }
        d->pending.append(data, size * count);
        return size * count;
    }

    static size_t OnHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        d->HeaderLine(line);
        return size * count;
    }

    void HeaderLine(const std::string &line)
    {
        // Each response in a redirect chain starts with such a line, which resets what was learned
        // from the one before. For the line above, the space is at index 8, lastResponse becomes
        // "404 Not Found" and status 404.
        if (StartsWithNoCase(line, "HTTP/")) {
            // "HTTP/1.1 404 Not Found": the code and the server's phrase.
            const size_t space = line.find(' ');
            lastResponse = space == std::string::npos ? line : line.substr(space + 1);
            status = std::atol(lastResponse.c_str());
            sawLocation = false;
        } else if (line.empty()) {
            // An empty line ends one header block. A 100 or a 302 with Location is followed by
            // another response, so waiting goes on; a 304, or a 302 without Location, is final.
            // For FTP the status stays 0 and headersDone is not set here, so Open then waits for
            // data or the end of the transfer.
            const bool redirect = status >= 300 && status < 400 && sawLocation;
            if (status >= 200 && !redirect)
                headersDone = true;
        } else if (StartsWithNoCase(line, "Location:")) {
            sawLocation = true;
        } else if (StartsWithDigits(line)) {
            lastResponse = line; // an FTP reply
        }
    }

    void Fail(const QString &text, bool byServer = false)
    {
        failed = true;
        serverRefused = byServer;
        // The first text wins: a later failure is usually a consequence of it.
        if (error.isEmpty())
            error = text;
    }

    void FailFromResult()
    {
        // libcurl's detailed message is preferred; the generic text for the code stands in when
        // the buffer is empty.
        const QString text = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(result));
        Fail(text, IsServerReply(result) && !lastResponse.empty());
    }

    // Lets libcurl work until done() holds, the transfer ends or is aborted.
    template <typename Done>
    void DriveUntil(Done done)
    {
        while (!done() && !finished && !aborted) {
            // Reading is resumed only here, when the caller needs more than is buffered. The flag
            // is cleared before the call because OnData may run inside it and set the flag again.
            if (paused) {
                paused = false;
                curl_easy_pause(easy, CURLPAUSE_CONT); // may deliver, and pause again
                if (done())
                    break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                finished = true;
                // Without an error code here, Read would take the broken transfer for a normal end
                // of data.
                result = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    finished = true;
                    result = msg->data.result;
                }
            }
            // Checked again before polling, since the wait could otherwise last the full interval
            // with the answer already in the buffer.
            if (done() || finished || aborted)
                break;
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        // An abort counts even when done() already holds, so bytes still buffered are not handed
        // out after it.
        if (aborted)
            Fail(QString::fromUtf8(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)));
    }

    void SetOptions(const std::string &url)
    {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillow1.2");
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A proxy's answer to CONNECT is not the server's response.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);

        std::lock_guard lock(OverridesMutex());
        const TestOverrides &o = Overrides();
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                         o.connectTimeoutSeconds > 0 ? o.connectTimeoutSeconds : kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds > 0 ? o.lowSpeedSeconds : kLowSpeedSeconds);
        // libcurl copies string options, so the temporary byte array may die at the end of the
        // statement.
        if (!o.caFile.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, o.caFile.toLocal8Bit().constData());
    }
};

UrlReader::UrlReader() : d(std::make_unique<Impl>())
{
    GlobalInit();
    d->multi = curl_multi_init();
    d->easy = curl_easy_init();
}

UrlReader::~UrlReader()
{
    // The easy handle has to leave the multi handle before it is cleaned up, and the multi handle
    // goes last.
    if (d->added)
        curl_multi_remove_handle(d->multi, d->easy);
    if (d->easy)
        curl_easy_cleanup(d->easy);
    if (d->multi)
        curl_multi_cleanup(d->multi);
}

bool UrlReader::Open(const QString &url)
{
    if (!d->multi || !d->easy) {
        d->Fail(QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
        return false;
    }
    d->SetOptions(url.toStdString());
    if (curl_multi_add_handle(d->multi, d->easy) != CURLM_OK) {
        d->Fail(QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
        return false;
    }
    d->added = true;
    d->DriveUntil([this] { return d->headersDone || d->Available() > 0; });
    if (d->failed)
        return false;
    // The order matters: an abort is reported first, then the server's refusal, and only then a
    // transport error. A 404 whose connection also broke is thus still reported as "404 Not
    // Found".
    if (d->status >= 400) {
        d->Fail(QString::fromStdString(d->lastResponse), true);
        return false;
    }
    // A transfer that finished well without delivering data, such as an empty file, passes; the
    // first Read then returns 0.
    if (d->finished && d->result != CURLE_OK) {
        d->FailFromResult();
        return false;
    }
    return true;
}

qint64 UrlReader::Size() const
{
    curl_off_t size = -1;
    if (curl_easy_getinfo(d->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
        return -1;
    return size < 0 ? -1 : static_cast<qint64>(size);
}

qint64 UrlReader::Read(char *buffer, qint64 max)
{
    if (d->failed || !d->added)
        return -1;
    // A negative max becomes 0, which makes the cast valid and the read return 0 bytes.
    const size_t want = static_cast<size_t>(std::clamp<qint64>(max, 0, kMaxRead));
    d->DriveUntil([this, want] { return d->Available() >= want; });
    if (d->failed)
        return -1;
    // Bytes that arrived before a break are delivered only in full requests. If 700 came in and
    // the connection failed, the first read of 512 succeeds; the next finds 188 and returns -1
    // instead of a short count that would look like the end.
    if (d->Available() < want && d->result != CURLE_OK) {
        d->FailFromResult();
        return -1;
    }
    const size_t n = std::min(want, d->Available());
    std::memcpy(buffer, d->pending.data() + d->readPos, n);
    d->readPos += n;
    return static_cast<qint64>(n);
}

void UrlReader::Abort()
{
    // Set before the wakeup, so that the woken thread finds it when it rechecks its loop
    // condition. The reader must outlive this call.
    d->aborted = true;
    if (d->multi)
        curl_multi_wakeup(d->multi);
}

bool UrlReader::Aborted() const
{
    return d->aborted;
}

QString UrlReader::LastResponseText() const
{
    return QString::fromStdString(d->lastResponse);
}

QString UrlReader::ErrorText() const
{
    return d->error;
}

bool UrlReader::ServerRefused() const
{
    return d->serverRefused;
}

void UrlReader::SetTestOverrides(const TestOverrides &overrides)
{
    std::lock_guard lock(OverridesMutex());
    Overrides() = overrides;
}
