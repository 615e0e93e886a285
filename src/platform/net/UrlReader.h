#pragma once
#include <QString>
#include <memory>

// A pull reader for one http, https or ftp address on libcurl: the agent
// "Quillow1.2", proxies as libcurl takes them from the environment, HTTPS
// certificates checked against the system's store, redirects only to http,
// https and ftp and at most ten of them, connect and low-speed timeouts.
// Memory stays flat: only what libcurl hands over between two reads is held.
//
// Open, Read and the accessors belong to one thread at a time; Abort may come
// from any thread.
class UrlReader {
public:
    static constexpr qint64 kMaxRead = 512;

    UrlReader();
    ~UrlReader();
    UrlReader(const UrlReader &) = delete;
    UrlReader &operator=(const UrlReader &) = delete;

    // Connects and waits for the server's answer: the headers of the final
    // HTTP response or the first data. An HTTP status of 400 or more is a
    // failure with ServerRefused set. Call once.
    bool Open(const QString &url);
    // The size the server announced; -1 when unknown.
    qint64 Size() const;
    // Up to min(max, 512) bytes; fewer than asked only when the data has
    // ended. -1 on failure (a transfer cut short is a failure, never an end).
    qint64 Read(char *buffer, qint64 max);
    void Abort();
    bool Aborted() const;

    // The server's own last answer: "404 Not Found", or an FTP reply line.
    QString LastResponseText() const;
    // libcurl's text for the failure; empty when there is none.
    QString ErrorText() const;
    // The failure is the server's refusal (HTTP status >= 400, FTP error
    // reply); LastResponseText explains it.
    bool ServerRefused() const;

    // For tests only: a CA file trusted instead of the system's store, and
    // shorter timeouts. Zero or empty keeps the normal value.
    struct TestOverrides {
        QString caFile;
        long connectTimeoutSeconds = 0;
        long lowSpeedSeconds = 0;
    };
    static void SetTestOverrides(const TestOverrides &overrides);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
