// The catalogue's commands: new, copy, delete, properties, delete everything.
#include "storage/DatabaseCatalogue.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/CatalogueDialogs.h"
#include "storage/DeviceDatabase.h"
#include "storage/FileDatabase.h"

#include <QDir>
#include <pugixml.hpp>

// The result is neither saved nor in the list yet. A file database takes the name as its key in
// the constructor; a device database gets it assigned and keeps recordId 0 until its first
// successful write.
std::unique_ptr<StoredDatabase> DatabaseCatalogue::MakeDatabase(const QString &name, bool asFile)
{
    std::unique_ptr<StoredDatabase> db;
    if (asFile) {
        db = std::make_unique<FileDatabase>(name);
    } else {
        db = std::make_unique<DeviceDatabase>(store_);
        db->key = name;
    }
    db->host = this;
    return db;
}

// Saving comes before Adopt, so a failed save leaves the list as it was and the database is
// destroyed on return.
bool DatabaseCatalogue::AddNewDatabase(std::unique_ptr<StoredDatabase> database, const QString &name)
{
    QString error;
    if (Failed(database->SaveQuietly(&error))) {
        ShowMessage(FailureText(IDS_ERR_INIT_DATABASE, database->StoreLocation(), error), MsgIcon::Stop);
        return false;
    }
    database->active = false;
    // Adopt takes the ownership, so database is null from here on and the message below uses name.
    SetDatabaseActive(Adopt(std::move(database)), true);
    ShowMessage(FormatString(IDS_DATABASE_CREATED, {name}), MsgIcon::Information);
    return true;
}

void DatabaseCatalogue::NewDatabase(QObject *parentWindow)
{
    if (!dialogs_)
        return;
    const auto choice = dialogs_->AskNewDatabase(parentWindow, *this);
    // A cancelled dialog, an empty name and a name already in use all end the command without a
    // message.
    if (!choice || choice->name.isEmpty() || NameInUse(choice->name, choice->asFile))
        return;
    AddNewDatabase(MakeDatabase(choice->name, choice->asFile), choice->name);
}

void DatabaseCatalogue::CopyDatabase(QObject *parentWindow)
{
    if (!dialogs_)
        return;
    const auto choice = dialogs_->AskCopyDatabase(parentWindow, *this);
    if (!choice || choice->name.isEmpty() || NameInUse(choice->name, choice->asFile))
        return;
    ScheduleDatabase *source = FindDatabase(choice->source);
    if (!source) {
        ShowMessage(IDS_ERR_OPERATION_FAILED, MsgIcon::Stop);
        return;
    }
    std::unique_ptr<StoredDatabase> target = MakeDatabase(choice->name, choice->asFile);
    HRESULT hr = S_OK;
    // The copy passes through an XML document in memory, so source and target may be of different
    // kinds. Nothing is stored until AddNewDatabase saves the target.
    const std::unique_ptr<pugi::xml_document> document = source->BuildDocument(&hr);
    if (!document || Failed(target->LoadDocument(*document))) {
        ShowMessage(IDS_ERR_OPERATION_FAILED, MsgIcon::Stop);
        return;
    }
    AddNewDatabase(std::move(target), choice->name);
}

void DatabaseCatalogue::DeleteDatabase(ScheduleDatabase *database)
{
    if (!database)
        return;
    if (database == default_) {
        ShowMessage(IDS_ERR_DELETE_DEFAULT, MsgIcon::Stop);
        return;
    }
    if (ShowMessage(IDS_ASK_DELETE_DATABASE, MsgIcon::Warning, MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return;
    StoredDatabase *stored = Stored(database);
    QString error;
    // When Stored finds nothing, DeleteCopy is not called and the message is built with an empty
    // location and reason.
    if (!stored || Failed(stored->DeleteCopy(&error))) {
        ShowMessage(FailureText(IDS_ERR_OPERATION_FAILED, stored ? stored->StoreLocation() : QString(), error),
                    MsgIcon::Stop);
        return;
    }
    // The rebuild destroys every database object, so database and any other pointer into the list
    // must not be used afterwards.
    BuildCatalogue();
}

void DatabaseCatalogue::EditDatabaseProperties(QObject *parentWindow, ScheduleDatabase *database)
{
    if (!database || !dialogs_)
        return;
    const auto name = dialogs_->AskDatabaseProperties(parentWindow, *this, *database);
    if (!name || name->isEmpty())
        return;
    ScheduleDatabase *other = FindDatabase(*name);
    // Finding the database itself is fine: that is its present name typed again.
    if (other && other != database)
        return;
    // A file of the new name that is not this database's is never replaced;
    // the user learns what it is.
    if (dynamic_cast<FileDatabase *>(database)) {
        // SavePath gives the file the rename would write: "Autumn" becomes Autumn.xml in the
        // documents folder, while "Autumn.v2" already has a dot and gets no extension.
        const QString path = FileDatabase::SavePath(*name);
        if (const int message = FileConflict(path, database)) {
            ShowMessage(FormatString(message, {QDir::toNativeSeparators(path)}), MsgIcon::Stop);
            return;
        }
    }
    // A failed rename keeps the old name and reports itself.
    database->Rename(*name);
}

// Only the question is asked here; the deletion and the exit are left to the callback.
void DatabaseCatalogue::DeleteEverything()
{
    if (ShowMessage(IDS_ASK_DELETE_OBJECT_STORE, MsgIcon::Stop, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (deleteStoreAndQuit_)
        deleteStoreAndQuit_();
}
