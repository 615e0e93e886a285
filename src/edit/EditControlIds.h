#pragma once

// Control ids of the edit sheet; each control's objectName is its id.
enum EditControlId : int {
    IDC_FIELD_LIST = 1046, // the details page's field list
    IDC_NOTES = 1056,      // the notes page's edit box
};
