#pragma once
#include "model/ScheduleDatabase.h"

// A database held as XML text in memory; carries items through the clipboard.
class MemoryDatabase final : public ScheduleDatabase {
public:
    explicit MemoryDatabase(const QString &text = QString()) : xmlText(text) {}
    ~MemoryDatabase() override = default;

    HRESULT Load() override;
    HRESULT Save() override;
    HRESULT DeleteStore() override;
    QString GetStoreKindName() const override;

    QString xmlText;
};
