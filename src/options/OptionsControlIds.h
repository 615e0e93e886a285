#pragma once

// Control ids of the option pages; each control's objectName is its id.
// The pages are separate dialogs, so an id may recur on another page.
enum OptionsControlId : int {
    // Calendar page
    IDC_HOUR_FIRST = 1002,      // first hour of the fixed axis (up-down 1034)
    IDC_HOUR_LAST = 1004,       // last hour (up-down 1035)
    IDC_FIVE_DAYS = 1021,
    IDC_SEVEN_DAYS = 1022,
    IDC_LOCAL_WEEKDAYS = 1023,
    IDC_TWELVE_HOUR = 1024,
    IDC_TWENTY_FOUR_HOUR = 1025,
    IDC_AUTOSCALE = 1029,
    IDC_FIXED_SCALE = 1030,
    IDC_SHOW_DURATION = 1058,

    // Display page
    IDC_USE_COLOR = 1008,
    IDC_ORIENTATION = 1025,
    IDC_USE_CLEARTYPE = 1042,
    IDC_TEXT_SIZE = 1044,
    IDC_ONLY_CURRENT = 1057,
    IDC_COURSE_LINKS = 1061,
    IDC_EXTERNAL_BROWSER = 1062,

    // Storage page
    IDC_DATABASE_LIST = 1053,
    IDC_NEW_DATABASE = 1054,
    IDC_COPY_DATABASE = 1055,
    IDC_DELETE_DATABASE = 1056,
    IDC_SET_DEFAULT = 1057,
    IDC_DATABASE_PROPERTIES = 1058,
};
