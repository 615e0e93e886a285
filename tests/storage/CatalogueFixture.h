#pragma once
// A catalogue over a fresh object store and documents folder in a temporary
// folder, with databases made from empty records (no XML needed to set up).
#include "platform/Registry.h"
#include "platform/ObjectStore.h"
#include "storage/DatabaseCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

struct CatalogueFixture {
    QTemporaryDir dir;
    std::shared_ptr<ObjectStore> store;
    std::unique_ptr<DatabaseCatalogue> catalogue;

    // Databases named `names`, in use as `used`, with `defaultDb` the default.
    bool Build(const QStringList &names, const QString &used, const QString &defaultDb)
    {
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), dir.filePath(QStringLiteral("docs")));
        RegWriteString(QStringLiteral("UsedDatabases"), used);
        RegWriteString(QStringLiteral("DefaultDB"), defaultDb);
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        ObjectStore::Destroy(path);
        if (!ObjectStore::Create(path))
            return false;
        store = ObjectStore::Open(path);
        for (const QString &name : names)
            if (!store->Write(0, {{65539, 0}, {131103, name}, {196639, QString()}}))
                return false;
        catalogue = std::make_unique<DatabaseCatalogue>(store);
        catalogue->BuildCatalogue();
        return catalogue->Databases().size() == size_t(names.size());
    }
};
