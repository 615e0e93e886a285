#pragma once

// What must be settled around the application object: the zoom before it
// exists, the fonts right after.

// Sets QT_SCALE_FACTOR from the "Zoom" setting (1 to 4); without one, the
// largest factor whose window stays within about 60 % of the screen height.
// An explicit QT_SCALE_FACTOR in the environment wins.
void ApplyZoom(int argc, char *argv[]);
// The largest zoom for a screen of the given height in pixels.
int ZoomForScreenHeight(int screenHeight);
// Registers the metric-compatible Tahoma face when it is installed.
void RegisterFonts();
