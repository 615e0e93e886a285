/*
 * Describes the menus as data: each pop-up is found by its menu id and position, and its entries
 * pair a command with the string to show.
 */
#pragma once
#include "res/CommandIds.h"
#include "res/StringIds.h"

#include <initializer_list>

// Menu 128 (the menu bar's pop-ups) and menu 132 (the context menus).
namespace MenuTable {

struct Item {
    int command; // 0 = separator
    int text;    // string id
};

// The index counts from 0 within each menu, so IDR_CONTEXT with 1 is the courses' menu.
struct Popup {
    int menu;
    int index;
    int title;
    // Refers to its entries without owning them: those of kPopups last as long as the table, but a
    // Popup built in a function must not outlive its list.
    std::initializer_list<Item> items;
};

// One command can have different texts, as ID_DELETE does in the context menus, so a text belongs
// to its entry and not to the command.
inline const Popup kPopups[] = {
    {IDR_MAINFRAME, 0, IDS_MENU_EDIT_BUTTON,
     {{ID_CUT, IDS_MENU_CUT}, {ID_COPY, IDS_MENU_COPY}, {ID_PASTE, IDS_MENU_PASTE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE}}},
    {IDR_MAINFRAME, 1, IDS_MENU_TOOLS_BUTTON,
     {{ID_OPTIONS, IDS_MENU_OPTIONS}, {ID_WEB_BROWSER, IDS_MENU_WEB_BROWSER}, {ID_DOWNLOAD, IDS_MENU_DOWNLOAD},
      {ID_ICS_EXPORT, IDS_MENU_ICS_EXPORT}, {ID_ICS_IMPORT, IDS_MENU_ICS_IMPORT}, {0, 0}, {ID_APP_ABOUT, IDS_MENU_ABOUT}}},
    {IDR_CONTEXT, 0, IDS_MENU_CONTEXT1,
     {{ID_ITEM_INFO, IDS_MENU_LECTURE_INFO}, {ID_COURSE_INFO, IDS_MENU_COURSE_INFO}, {0, 0}, {ID_CUT, IDS_MENU_CUT},
      {ID_COPY, IDS_MENU_COPY}, {ID_PASTE, IDS_MENU_PASTE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_LECTURE}}},
    {IDR_CONTEXT, 1, IDS_MENU_CONTEXT2,
     {{ID_ITEM_INFO, IDS_MENU_COURSE_INFO}, {ID_SHOW_HOMEPAGE, IDS_MENU_SHOW_HOMEPAGE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_COURSE}}},
    {IDR_CONTEXT, 2, IDS_MENU_CONTEXT3,
     {{ID_ITEM_INFO, IDS_MENU_TASK_INFO}, {ID_COURSE_INFO, IDS_MENU_COURSE_INFO}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_TASK}}},
};

} // namespace MenuTable
