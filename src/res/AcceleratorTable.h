/*
 * Lists the keyboard shortcuts as plain data, each a modifier set and key with the command it
 * triggers.
 */
#pragma once
#include "res/CommandIds.h"

#include <Qt>

// Accelerator table 128.
namespace AcceleratorTable {

struct Accelerator {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    int command;
};

// Ctrl+D and Ctrl+Shift+D differ only in Shift, so modifiers must be compared as a whole. Qt tells
// the main Return key from the keypad's Enter, hence two entries for ID_ITEM_INFO.
inline const Accelerator kAccelerators[] = {
    {Qt::ControlModifier, Qt::Key_C, ID_COPY},
    {Qt::ControlModifier, Qt::Key_D, ID_NEW_DATABASE},
    {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D, ID_DELETE_OBJECT_STORE},
    {Qt::ControlModifier, Qt::Key_N, ID_FILE_NEW},
    {Qt::ControlModifier, Qt::Key_O, ID_FILE_OPEN},
    {Qt::ControlModifier, Qt::Key_Q, ID_APP_EXIT},
    {Qt::ControlModifier, Qt::Key_S, ID_FILE_SAVE},
    {Qt::ControlModifier, Qt::Key_V, ID_PASTE},
    {Qt::NoModifier, Qt::Key_Delete, ID_DELETE},
    {Qt::NoModifier, Qt::Key_Return, ID_ITEM_INFO},
    {Qt::NoModifier, Qt::Key_Enter, ID_ITEM_INFO},
    {Qt::ControlModifier, Qt::Key_X, ID_CUT},
};

} // namespace AcceleratorTable
