#pragma once
#include "model/ScheduleDatabase.h"

#include <memory>

class ObjectStore;

// A database kept as one record of the object store: an int32 0, the name
// (the key) and the whole XML document as text, in that order.
class DeviceDatabase final : public ScheduleDatabase {
public:
    explicit DeviceDatabase(std::shared_ptr<ObjectStore> store, quint32 record = 0)
        : recordId(record), store_(std::move(store)) {}
    ~DeviceDatabase() override = default;

    // With recordId 0: the next record at the store's position that holds a
    // database (records of another shape are passed over). Otherwise that record.
    HRESULT Load() override;
    HRESULT Save() override;
    HRESULT DeleteStore() override;
    QString GetStoreKindName() const override;

    static constexpr quint32 kZeroProperty = 65539;  // 1 * 65536 + int32
    static constexpr quint32 kNameProperty = 131103; // 2 * 65536 + string
    static constexpr quint32 kTextProperty = 196639; // 3 * 65536 + string

    quint32 recordId = 0;

private:
    std::shared_ptr<ObjectStore> store_;
};
