#pragma once
#include "model/DateTime.h"
#include "model/ScheduleItem.h"

#include <QLocale>
#include <vector>

class Course final : public ScheduleItem {
public:
    using ScheduleItem::ScheduleItem;

    void MoveToDatabase(ScheduleDatabase *target) override;
    void AddToDatabase(ScheduleDatabase *target) override;
    void Delete() override;
    HRESULT ReadXml(const pugi::xml_node &element) override;
    HRESULT WriteXml(pugi::xml_document &document, pugi::xml_node &parent) override;

    // Status line of the course list over the active databases of `databases`;
    // sets alert and statusIcon. Day names come from dayNames.
    QString GetStatusText(const std::vector<ScheduleDatabase *> &databases, const QLocale &dayNames);
    int GetStatusIcon() const { return statusIcon; }
    RowTextColor GetTextColor(bool selected) const;

    QString name;
    QString code;
    QString url;
    QString abbreviation;
    DateTime startDate = 0;
    DateTime endDate = 0;
    // Computed by the status text, never stored.
    bool alert = false;
    int statusIcon = 0;
};
