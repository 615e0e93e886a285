#pragma once

struct AppSettings;
class DatabaseCatalogue;
class QWidget;
class ScheduleItem;

// Opens the "Edit object" sheet for item (null: a new item) of kind (0
// lecture, 1 course, 2 task) and returns when it is closed; whatever the
// sheet applied is saved. The caller refreshes its view afterwards.
void ShowItemEditor(QWidget *parent, DatabaseCatalogue &catalogue, const AppSettings &settings, int kind,
                    ScheduleItem *item);
