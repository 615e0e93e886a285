/*
 * Runs the edit sheet modally; the sheet exists only until exec returns.
 */
#include "edit/ItemEditor.h"

#include "edit/CEditSheet.h"

void ShowItemEditor(QWidget *parent, DatabaseCatalogue &catalogue, const AppSettings &settings, int kind,
                    ScheduleItem *item)
{
    CEditSheet sheet(catalogue, settings, kind, item, parent);
    sheet.exec();
}
