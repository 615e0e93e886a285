#include "platform/Registry.h"

#include "platform/SettingsFile.h"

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

QVariant Value(const QString &name)
{
    QSettings *settings = SettingsFile::Instance().Reader();
    return settings ? settings->value(KeyOf(name)) : QVariant();
}

void Write(const QString &name, const QVariant &value)
{
    SettingsFile &file = SettingsFile::Instance();
    if (QSettings *settings = file.Writer()) {
        settings->setValue(KeyOf(name), value);
        file.Flush();
    }
}

} // namespace

int RegReadInt(const QString &name, int defaultValue)
{
    const QVariant value = Value(name);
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
    const QVariant value = Value(name);
    if (!value.isValid())
        return QString();
    // A hand-written "a,b" without quotes comes back from QSettings as a list;
    // the program means the text as it was written.
    if (value.typeId() == QMetaType::QStringList)
        return SettingsFile::Instance().RawText(KeyOf(name), value.toStringList());
    return value.toString();
}

bool RegHasValue(const QString &name)
{
    QSettings *settings = SettingsFile::Instance().Reader();
    return settings && settings->contains(KeyOf(name));
}

void RegWriteInt(const QString &name, int value)
{
    Write(name, value);
}

void RegWriteString(const QString &name, const QString &text)
{
    Write(name, text);
}

QString RegistryFilePath()
{
    return SettingsFile::Instance().Path();
}

QString RegistryProblem()
{
    return SettingsFile::Instance().Problem();
}

int RegistryLoadCount()
{
    return SettingsFile::Instance().LoadCount();
}
