#include "app/StartupEnvironment.h"

#include "platform/SettingsTable.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kWindowHeight = 300; // the 270-pixel view and the bar below it
constexpr int kMaxZoom = 4;
const char kTahomaPath[] = "/usr/share/wine/fonts/tahoma.ttf";
} // namespace

int ZoomForScreenHeight(int screenHeight)
{
    return std::clamp(screenHeight * 6 / 10 / kWindowHeight, 1, kMaxZoom);
}

void ApplyZoom(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    int zoom = ReadSetting(Setting::Zoom);
    if (zoom < 1 || zoom > kMaxZoom) {
        // The screen can only be asked once a GUI application exists; ask a
        // short-lived one, before the real one reads the factor.
        QGuiApplication probe(argc, argv);
        const QScreen *screen = QGuiApplication::primaryScreen();
        zoom = screen ? ZoomForScreenHeight(screen->availableGeometry().height()) : 1;
    }
    if (zoom > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(zoom));
}

void RegisterFonts()
{
    if (QFile::exists(QString::fromLatin1(kTahomaPath)))
        QFontDatabase::addApplicationFont(QString::fromLatin1(kTahomaPath));
}
