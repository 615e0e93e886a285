#pragma once
#include "platform/ObjectStore.h"
#include "storage/StoredDatabase.h"

#include <memory>

// A database kept as one record of the object store: an int32 0, the name
// (the key) and the whole XML document as text, in that order.
class DeviceDatabase final : public StoredDatabase {
public:
    using RecordId = ObjectStore::RecordId;

    explicit DeviceDatabase(std::shared_ptr<ObjectStore> store, RecordId record = 0)
        : recordId(record), store_(std::move(store)) {}
    ~DeviceDatabase() override = default;

    // With recordId 0: the next record at the store's position that holds a
    // database (records of another shape are passed over). Otherwise that record.
    HRESULT LoadStore(QString *error) override;
    HRESULT DeleteCopy(QString *error) override;
    QString GetStoreKindName() const override;
    QString StoreLocation() const override;

    // One step of enumerating the store from its current position.
    enum class Next {
        Loaded, // the next database record, loaded
        Broken, // a database record that does not load: recordId and key name it, *error says why
        End,    // no further record; *error is set when reading failed
    };
    Next LoadNext(QString *error);

    static constexpr quint32 kZeroProperty = 65539;  // 1 * 65536 + int32
    static constexpr quint32 kNameProperty = 131103; // 2 * 65536 + string
    static constexpr quint32 kTextProperty = 196639; // 3 * 65536 + string

    RecordId recordId = 0;

protected:
    HRESULT WriteStore(const QString &storeKey, QString *error) override;

private:
    // Loads the properties of one database record; false with the reason.
    bool LoadRecord(const ObjectStore::Properties &properties, QString *error);

    std::shared_ptr<ObjectStore> store_;
};
