/*
 * Turns a help page on disk into a file URL for an external viewer, which could not read the page
 * held inside the program as a Qt resource.
 */
#include "app/Help.h"

#include "platform/gui/ExternalPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString FindPage()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         {dir + QStringLiteral("/../share/quillow/quillow.htm"), dir + QStringLiteral("/quillow.htm")}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    const QString copy = cache + QStringLiteral("/quillow.htm");
    // QFile::copy does not overwrite, so a copy left by an earlier run must go first or its old
    // text would stay.
    QFile::remove(copy);
    QFile::copy(QStringLiteral(":/quillow.htm"), copy);
    return copy;
}
} // namespace

QUrl HelpPageUrl()
{
    QUrl url = QUrl::fromLocalFile(FindPage());
    url.setFragment(QStringLiteral("help"));
    return url;
}

void ShowHelp()
{
    ExternalPrograms::OpenHelp(HelpPageUrl());
}
