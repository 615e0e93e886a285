#pragma once
#include <QString>
#include <optional>

class QObject;
class DatabaseCatalogue;
class ScheduleDatabase;

// The three catalogue dialogs as the catalogue needs them; the GUI library
// implements them with real dialogs, tests may answer them directly. Each
// returns nothing when the dialog was cancelled.
class CatalogueDialogs {
public:
    struct NewChoice {
        QString name;
        bool asFile = false; // a database file (XML) instead of a local database
    };
    struct CopyChoice {
        QString source; // display name of the source database
        QString name;
        bool asFile = false;
    };

    virtual ~CatalogueDialogs() = default;
    virtual std::optional<NewChoice> AskNewDatabase(QObject *parent, const DatabaseCatalogue &catalogue) = 0;
    virtual std::optional<CopyChoice> AskCopyDatabase(QObject *parent, const DatabaseCatalogue &catalogue) = 0;
    // The name typed in the properties dialog.
    virtual std::optional<QString> AskDatabaseProperties(QObject *parent, const DatabaseCatalogue &catalogue,
                                                         const ScheduleDatabase &database) = 0;
};
