#pragma once
#include "storage/CatalogueDialogs.h"

// The catalogue's dialogs shown as modal windows over the given parent.
class GuiCatalogueDialogs final : public CatalogueDialogs {
public:
    std::optional<NewChoice> AskNewDatabase(QObject *parent, const DatabaseCatalogue &catalogue) override;
    std::optional<CopyChoice> AskCopyDatabase(QObject *parent, const DatabaseCatalogue &catalogue) override;
    std::optional<QString> AskDatabaseProperties(QObject *parent, const DatabaseCatalogue &catalogue,
                                                 const ScheduleDatabase &database) override;
};
