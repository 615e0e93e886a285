/*
 * Parses the string resource on first use into one hash from number to text, which all lookups
 * then share. FormatText fills placeholders in a single pass, and FailureText uses table strings
 * as formats to join a message, a path and a reason. An unknown number gives an empty text.
 */
#include "platform/StringTable.h"

#include "res/StringIds.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

// One entry per line: "<number><TAB><text>", with \n, \t and \\ escaped.
// Lines that are empty or start with '#' are comments.
QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A lone backslash at the end of the text is kept. Before a character other than n or t it
        // is dropped and that character stays.
        if (c == u'\\' && i + 1 < text.size()) {
            QChar n = text[++i];
            if (n == u'n') out += u'\n';
            else if (n == u't') out += u'\t';
            else out += n;
        } else {
            out += c;
        }
    }
    return out;
}

const QHash<int, QString> &Table()
{
    // Built once by the first caller while other threads wait. If the resource cannot be opened,
    // the table stays empty for the rest of the run.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile file(QStringLiteral(":/strings.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        const QString all = QString::fromUtf8(file.readAll());
        for (QStringView line : QStringView(all).split(u'\n')) {
            if (line.endsWith(u'\r')) line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const qsizetype tab = line.indexOf(u'\t');
            if (tab <= 0) continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            // Only the first tab separates, so later ones belong to the text. A number that occurs
            // twice keeps its last text.
            if (ok) t.insert(id, Unescape(line.mid(tab + 1)));
        }
        return t;
    }();
    return table;
}

} // namespace

QString LoadString(int id)
{
    return Table().value(id);
}

bool HasString(int id)
{
    return Table().contains(id);
}

QString FormatText(const QString &format, const QStringList &args)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Both placeholders take the next argument as text: "%d of %s" with "3" and "10" gives "3
        // of 10".
        if (c == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd')
            && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString FormatString(int id, const QStringList &args)
{
    return FormatText(LoadString(id), args);
}

QString FailureText(int id, const QString &where, const QString &why)
{
    if (why.isEmpty())
        return LoadString(id);
    if (where.isEmpty())
        return FormatString(IDS_FAILURE_REASON, {LoadString(id), why});
    return FormatString(IDS_FAILURE_DETAIL, {LoadString(id), QDir::toNativeSeparators(where), why});
}
