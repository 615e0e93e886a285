#pragma once
#include <QString>
#include <QUrl>

// Where an address may be opened. Addresses come from schedule files that
// other people share, so only the web and FTP are reached, never a local file,
// a script or another program's handler.
struct WebAddress {
    enum Kind {
        Web,     // http or https: the embedded viewer or the browser
        Ftp,     // the desktop's browser only
        Refused, // anything else: never opened
    };
    Kind kind = Refused;
    QUrl url;

    // An address as a user types it: without a scheme it is taken as http.
    static WebAddress From(const QString &text);
};
