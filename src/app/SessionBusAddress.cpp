/*
 * Works out a unix:path address for the session bus and puts it in the process environment. The
 * deciding function takes its inputs as arguments and looks only at the file system; its caller
 * gathers them from the environment and writes the result back. An empty result leaves the
 * variable as it was.
 */
#include "app/SessionBusAddress.h"

#include <QFileInfo>

#include <cstring>

namespace {

// A D-Bus address value: bytes outside its plain set go as %XX.
QByteArray EscapedValue(const QByteArray &value)
{
    QByteArray out;
    for (const char c : value) {
        // strchr also finds the terminating zero, so a zero byte is ruled out first and goes as
        // %00.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c != 0 && std::strchr("-_/.\\*", c));
        // The unsigned cast keeps bytes above 0x7f from turning negative: the byte 0xC3 goes as
        // %c3.
        if (plain)
            out += c;
        else
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

QByteArray SessionBusAddressWithoutLauncher(const QByteArray &named, const QString &runtimeDir,
                                            const QStringList &launcherDirs)
{
    if (!named.isEmpty() || runtimeDir.isEmpty())
        return {};
    const QString standard = runtimeDir + QStringLiteral("/bus");
    if (QFileInfo(standard).exists())
        return {};
    for (const QString &dir : launcherDirs)
        if (!dir.isEmpty() && QFileInfo(dir + QStringLiteral("/dbus-launch")).isExecutable())
            return {};
    return "unix:path=" + EscapedValue(QFile::encodeName(standard));
}

void NameSessionBusWithoutLauncher()
{
    // libdbus tries its own installation folder first, then the PATH.
    QStringList dirs = {QStringLiteral("/usr/bin")};
    dirs += qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    const QByteArray address = SessionBusAddressWithoutLauncher(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                                                                qEnvironmentVariable("XDG_RUNTIME_DIR"), dirs);
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}
