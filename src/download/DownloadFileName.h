#pragma once
#include <QString>

// The name under which a downloaded file is stored in the documents folder:
// the decoded last segment of the URL's path, so that nothing the server's
// address says can place the file anywhere else.
struct DownloadFileName {
    QString name;    // empty when refused
    int errorId = 0; // the string to show when refused
};

// "/" and "\" both end a segment; ".", ".." and blank names, control
// characters and names too long for the file system are refused; ".xml" is
// added when missing so that the catalogue finds the file. An address that
// cannot be split gives "untitled.xml".
DownloadFileName FileNameFromUrl(const QString &url);
