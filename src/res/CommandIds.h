#pragma once

// Command ids of menus, toolbar, accelerators and context menus.
enum CommandId : int {
    ID_MENU_EDIT = 32823,        // menu-bar button "Edit"
    ID_MENU_TOOLS = 106,         // menu-bar button "Tools"
    ID_ITEM_INFO = 32776,        // view or edit the selection (Enter)
    ID_DELETE = 32779,
    ID_CUT = 32783,
    ID_COPY = 32786,
    ID_COPY_DATABASE = 32802,
    ID_NEW_DATABASE = 32803,     // Ctrl+D
    ID_OPTIONS = 32804,
    ID_DELETE_OBJECT_STORE = 32806, // Ctrl+Shift+D
    ID_COURSE_INFO = 32807,
    ID_VIEW_TIMETABLE = 32808,
    ID_VIEW_COURSES = 32809,
    ID_VIEW_TASKS = 32811,
    ID_SHOW_HOMEPAGE = 32815,
    ID_PASTE = 32821,
    ID_WEB_BROWSER = 32825,
    ID_DOWNLOAD = 32834,
    ID_ICS_EXPORT = 32900,       // Tools: "Export to iCalendar..."
    ID_ICS_IMPORT = 32901,       // Tools: "Import iCalendar..."
    ID_FILE_NEW = 57600,         // Ctrl+N: new item
    ID_FILE_OPEN = 57601,        // Ctrl+O: no handler
    ID_FILE_SAVE = 57603,        // Ctrl+S: no handler
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,         // Ctrl+Q
    ID_HELP = 57670,
};

// Menu resources.
enum MenuId : int {
    IDR_MAINFRAME = 128, // "Edit" and "Tools"
    IDR_CONTEXT = 132,   // "Context1" (lectures), "Context2" (courses), "Context3" (tasks)
};
