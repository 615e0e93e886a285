#pragma once

// Control ids of the catalogue dialogs; each control's objectName is its id.
enum CatalogueControlId : int {
    IDC_LOCAL_DATABASE = 1048, // radio: local database (chosen at first)
    IDC_FILE_DATABASE = 1049,  // radio: database file (XML)
    IDC_DATABASE_NAME = 1050,  // edit box of the name
    IDC_SOURCE_DATABASE = 1052, // drop-down list of the copy's source
    IDC_DATABASE_SUMMARY = 1055, // counts of courses, lectures, tasks
};
