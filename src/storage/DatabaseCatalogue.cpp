#include "storage/DatabaseCatalogue.h"

#include "platform/SettingsTable.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

DatabaseCatalogue::DatabaseCatalogue(std::shared_ptr<ObjectStore> store) : store_(std::move(store)) {}

DatabaseCatalogue::~DatabaseCatalogue()
{
    Clear();
}

void DatabaseCatalogue::Clear()
{
    default_ = nullptr;
    for (ScheduleDatabase *db : databases_)
        delete db;
    databases_.clear();
}

void DatabaseCatalogue::Refresh() const
{
    if (refreshView_)
        refreshView_();
}

void DatabaseCatalogue::Mark(ScheduleDatabase *database, const QString &defaultKey)
{
    if (!defaultKey.isEmpty() && defaultKey == database->key)
        default_ = database;
    database->active = usedList_.split(u',').contains(database->key);
}

void DatabaseCatalogue::BuildCatalogue()
{
    if (beforeRebuild_)
        beforeRebuild_();
    Clear();
    const QString defaultKey = ReadTextSetting(Setting::DefaultDB);
    usedList_ = ReadTextSetting(Setting::UsedDatabases);

    if (store_) {
        store_->SeekFirst();
        for (;;) {
            auto db = std::make_unique<DeviceDatabase>(store_);
            if (Failed(db->Load()))
                break;
            db->host = this;
            Mark(db.get(), defaultKey);
            databases_.push_back(db.release());
        }
    }

    const QStringList files = QDir(DocumentsFolder())
        .entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString &file : files) {
        auto db = std::make_unique<FileDatabase>(file);
        if (Failed(db->Load()))
            continue;
        db->host = this;
        Mark(db.get(), defaultKey);
        databases_.push_back(db.release());
    }

    if (databases_.empty())
        CreateDefaultDatabase();
    if (!default_ && !databases_.empty())
        SetDefaultDatabase(databases_.front());
    Refresh();
}

void DatabaseCatalogue::CreateDefaultDatabase()
{
    auto db = std::make_unique<DeviceDatabase>(store_);
    db->key = LoadString(IDS_DEFAULT_DATABASE_NAME);
    db->host = this;
    if (Failed(db->Save())) {
        ShowMessage(IDS_ERR_SAVE, MsgIcon::Stop);
        return;
    }
    databases_.push_back(db.release());
}

ScheduleDatabase *DatabaseCatalogue::FindDatabase(const QString &displayName) const
{
    for (ScheduleDatabase *db : databases_)
        if (db->GetDisplayName() == displayName)
            return db;
    return nullptr;
}

QString DatabaseCatalogue::ActiveDatabaseNames() const
{
    QStringList names;
    for (const ScheduleDatabase *db : databases_)
        if (db->active)
            names << db->GetDisplayName();
    return names.join(u',');
}

QString DatabaseCatalogue::ActiveCourseNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const ScheduleDatabase *db : databases_) {
        if (!db->active)
            continue;
        for (const Course *c : db->courses)
            if (!seen.contains(c->name)) {
                seen.insert(c->name);
                names << c->name;
            }
    }
    return names.join(u',');
}

void DatabaseCatalogue::SetDefaultDatabase(ScheduleDatabase *database)
{
    if (!database)
        return;
    default_ = database;
    WriteTextSetting(Setting::DefaultDB, database->key);
    SetDatabaseActive(database, true);
}

void DatabaseCatalogue::SetDatabaseActive(ScheduleDatabase *database, bool on)
{
    if (!database)
        return;
    database->active = on;
    QStringList keys;
    for (const ScheduleDatabase *db : databases_)
        if (db->active)
            keys << db->key;
    usedList_ = keys.join(u',');
    WriteTextSetting(Setting::UsedDatabases, usedList_);
    Refresh();
}

bool DatabaseCatalogue::HasInvalidNameCharacters(const QString &name)
{
    static const QString invalid = QStringLiteral(",\\/:;.");
    for (QChar c : name)
        if (invalid.contains(c))
            return true;
    return false;
}

bool DatabaseCatalogue::NameInUse(const QString &name, bool asFile) const
{
    if (FindDatabase(name))
        return true;
    return asFile && QFileInfo::exists(FileDatabase::SavePath(name));
}
