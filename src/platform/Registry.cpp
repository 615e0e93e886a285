#include "platform/Registry.h"

#include <QSettings>

namespace {

// QSettings reads "/" as a group separator; value names such as "AM/PM" must
// stay one value, so the separator is kept out of the key.
QString KeyOf(const QString &name)
{
    QString key = name;
    key.replace(u'%', QStringLiteral("%25"));
    key.replace(u'/', QStringLiteral("%2F"));
    key.replace(u'\\', QStringLiteral("%5C"));
    return key;
}

QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                     QStringLiteral("Quillow"));
}

} // namespace

int RegReadInt(const QString &name, int defaultValue)
{
    const QVariant value = Store().value(KeyOf(name));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Stored as 32 bits: an out-of-range number is as unreadable as text.
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < INT_MIN || n > UINT_MAX)
        return defaultValue;
    return static_cast<int>(static_cast<quint32>(n));
}

QString RegReadString(const QString &name)
{
    const QVariant value = Store().value(KeyOf(name));
    return value.isValid() ? value.toString() : QString();
}

bool RegHasValue(const QString &name)
{
    return Store().contains(KeyOf(name));
}

void RegWriteInt(const QString &name, int value)
{
    QSettings s = Store();
    s.setValue(KeyOf(name), value);
    s.sync();
}

void RegWriteString(const QString &name, const QString &text)
{
    QSettings s = Store();
    s.setValue(KeyOf(name), text);
    s.sync();
}

QString RegistryFilePath()
{
    return Store().fileName();
}
