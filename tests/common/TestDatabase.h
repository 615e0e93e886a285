#pragma once
#include "model/ScheduleDatabase.h"

#include <QStringList>

// A database without a store: Save only counts, and appends the key to an
// optional shared log so that tests can check the order of saves.
class TestDatabase final : public ScheduleDatabase {
public:
    explicit TestDatabase(const QString &name = {}, QStringList *log = nullptr) : log_(log) { key = name; }

    HRESULT Load() override { return S_OK; }
    HRESULT Save() override
    {
        ++saves;
        if (log_)
            log_->append(key);
        return saveResult;
    }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Test"); }

    // A new item owned by this database, at the end of its list.
    template <class T> T *Add()
    {
        T *item = new T(this);
        item->AddToDatabase(this);
        return item;
    }

    int saves = 0;
    HRESULT saveResult = S_OK;

private:
    QStringList *log_;
};
