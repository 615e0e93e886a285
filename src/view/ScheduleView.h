#pragma once
#include "view/CommandTarget.h"

#include <QWidget>

// The main window's client: the timetable, the lists and the web page.
class ScheduleView : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit ScheduleView(QWidget *parent = nullptr);

    bool HandlesCommand(int id) const override;
    void RunCommand(int id) override;

    void RefreshView();
    void NewItem();
};
