#pragma once

// Makes ShowMessage show real message boxes over the active window.
void InstallQtMessageHandler();
