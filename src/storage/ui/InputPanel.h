#pragma once

// Brings up the on-screen input panel for a dialog that wants typing.
void RaiseInputPanel();
