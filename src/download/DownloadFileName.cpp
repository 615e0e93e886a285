/*
 * Turns a download address into a plain file name or a refusal. The URL is parsed and its path
 * decoded before it is cut at the last separator; the checks then run on that piece. A non-zero
 * errorId marks a refusal.
 */
#include "download/DownloadFileName.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QFile>
#include <QUrl>

namespace {

// NAME_MAX of the usual Linux file systems, in bytes of the encoded name.
constexpr qsizetype kMaxNameBytes = 255;

bool HasControlCharacter(const QString &name)
{
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

DownloadFileName Refused(int id)
{
    return {QString(), id};
}

} // namespace

DownloadFileName FileNameFromUrl(const QString &url)
{
    // Strict parsing does not repair a malformed address. Text without a scheme, such as
    // "plan.xml", also takes the untitled name instead of an error.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return {LoadString(IDS_DL_UNTITLED_FILE), 0};
    // Decoding has to come before the cut: "/a%2Fb.xml" becomes "/a/b.xml" and yields "b.xml",
    // whereas cutting first would leave a separator inside the name.
    const QString path = parsed.path(QUrl::FullyDecoded);
    // With no separator both searches give -1, so mid(0) keeps the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(cut + 1).trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        return Refused(IDS_DL_ERR_NO_FILE_NAME);
    if (HasControlCharacter(name))
        return Refused(IDS_DL_ERR_BAD_FILE_NAME);
    if (!name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        name += QStringLiteral(".xml");
    // Measured after the suffix is added and in encoded bytes: 126 two-byte letters plus ".xml"
    // make 130 characters but 256 bytes, one too many.
    if (QFile::encodeName(name).size() > kMaxNameBytes)
        return Refused(IDS_DL_ERR_NAME_TOO_LONG);
    return {name, 0};
}
