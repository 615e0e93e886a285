#pragma once
#include <QSize>
#include <QStringList>
#include <functional>
#include <thread>

class QWidget;

// What must be settled around the application object: the zoom before it
// exists, the fonts right after.

// The largest zoom whose window stays within about 60 % of a screen of the
// given height (logical pixels).
int ZoomForScreenHeight(int screenHeight);
// The zoom to use: stored (1 to 4) while the window fits the screen at it,
// else the largest that fits; without a stored zoom, ZoomForScreenHeight.
// An unknown screen (invalid size) takes the stored zoom, else 1.
int ChooseZoom(int stored, QSize screen);
// The primary screen's available size in logical pixels, asked of the X
// server directly (no application object); invalid when the program will
// not run on X or the server cannot be reached.
QSize PlatformScreenSize();

// Sets QT_SCALE_FACTOR from ChooseZoom before the application object exists.
// An explicit QT_SCALE_FACTOR in the environment wins.
void ApplyZoom(int argc, char *argv[]);

// The locale of the environment, set as the application object sets it:
// before any thread starts, so that none sees it change.
void ApplyLocale();

// On a thread of its own while the application object connects to the
// display: Xlib's description of the locale, read from its locale files
// once per process. The X11 platform asks for it with the first window title
// it sets. Off X no thread is started.
std::jthread ReadXlibLocaleAhead();

// Maps the X11 platform plugin and the input context plugin that the
// application object maps while it connects to the display. Mapping a
// library changes the address space, and each change stops every other
// running thread of the process (the store's, the fonts' and the files'
// loading ahead): before the first thread starts, it costs less. Nothing
// happens off X or where the plugins may come from elsewhere; Qt still
// chooses and loads them itself.
void PreloadPlatformPlugins();

// On a thread of its own while the window is made: the files of icons, read
// as PNG (ResourceIcon takes them). Made once the application object exists;
// the destructor waits for the thread.
class IconReadAhead {
public:
    explicit IconReadAhead(const QStringList &icons);
    ~IconReadAhead();
    IconReadAhead(const IconReadAhead &) = delete;
    IconReadAhead &operator=(const IconReadAhead &) = delete;

private:
    std::thread thread_;
};

// On a thread of its own while the window is made: the application's font
// looked up. Qt fills its font database and a family's fallbacks once per
// process, under a lock, for whichever thread asks first; the window then
// only makes its own font engine. Called once the application object exists
// and the fonts are registered.
std::jthread LookUpFontAhead();

// Runs work once the first frame of window, just shown, is on screen, so
// that what that frame does not show does not hold it up; 100 ms after the
// call at the latest, should no frame come by then (a window mapped on
// another desktop). Nothing runs if window goes first.
void AfterFirstFrame(QWidget *window, std::function<void()> work);

// For the start-up benchmark: with QUILLOW_REPORT_FIRST_FRAME set, prints
// "first-frame <CLOCK_MONOTONIC ns> <width>x<height>" (device pixels) once the first frame of the window that window() returns is on screen,
// and quits. Without the variable nothing changes.
void ReportFirstFrameIfAsked(std::function<QWidget *()> window);
