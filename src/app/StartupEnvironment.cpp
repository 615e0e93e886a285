#include "app/StartupEnvironment.h"

#include "platform/SettingsTable.h"
#include "platform/gui/ResourceIcon.h"

#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

// Xlib's own header defines macros (None, Bool, Status) that Qt's names clash with.
extern "C" int XSupportsLocale(void);

namespace {

constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 300; // the 270-pixel view and the bar below it
constexpr int kMaxZoom = 4;

// Whether Qt will pick its X11 platform for this process.
bool RunsOnX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY");
}

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// The root window's property named by the atom asked for; none when the
// server has no such atom.
Reply Property(xcb_connection_t *c, xcb_window_t root, xcb_intern_atom_cookie_t atomAsked, xcb_atom_t type,
               uint32_t length)
{
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, atomAsked, nullptr);
    if (!atom)
        return Reply(nullptr, &std::free);
    const xcb_atom_t id = atom->atom;
    std::free(atom);
    if (id == XCB_ATOM_NONE)
        return Reply(nullptr, &std::free);
    return Reply(xcb_get_property_reply(c, xcb_get_property(c, 0, root, id, type, 0, length), nullptr), &std::free);
}

// Xft.dpi from the resource database, which Qt turns into a device pixel ratio.
double XftDpi(const Reply &reply)
{
    if (!reply)
        return 0;
    const QByteArray resources(static_cast<const char *>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    for (const QByteArray &line : resources.split('\n'))
        if (line.startsWith("Xft.dpi:"))
            return line.mid(8).trimmed().toDouble();
    return 0;
}

} // namespace

int ZoomForScreenHeight(int screenHeight)
{
    return std::clamp(screenHeight * 6 / 10 / kWindowHeight, 1, kMaxZoom);
}

int ChooseZoom(int stored, QSize screen)
{
    const bool hasStored = stored >= 1 && stored <= kMaxZoom;
    if (!screen.isValid())
        return hasStored ? stored : 1;
    if (!hasStored)
        return ZoomForScreenHeight(screen.height());
    int zoom = stored;
    while (zoom > 1 && (zoom * kWindowHeight > screen.height() || zoom * kWindowWidth > screen.width()))
        --zoom;
    return zoom;
}

QSize PlatformScreenSize()
{
    if (!RunsOnX11())
        return {};
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    QSize size;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem) {
            const xcb_window_t root = it.data->root;
            size = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
            // Both asked before either answer is awaited: each answer is a
            // round trip to the server. RESOURCE_MANAGER is one of the
            // protocol's predefined atoms.
            static const char kWorkArea[] = "_NET_WORKAREA";
            const xcb_intern_atom_cookie_t workArea = xcb_intern_atom(c, 1, uint16_t(std::strlen(kWorkArea)), kWorkArea);
            const xcb_get_property_cookie_t resources =
                xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
            // The desktop's work area leaves out panels, as Qt's available geometry does.
            if (Reply area = Property(c, root, workArea, XCB_ATOM_CARDINAL, 4);
                area && xcb_get_property_value_length(area.get()) >= 16) {
                const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(area.get()));
                if (v[2] > 0 && v[3] > 0)
                    size = size.boundedTo(QSize(int(v[2]), int(v[3])));
            }
            if (const double dpi = XftDpi(Reply(xcb_get_property_reply(c, resources, nullptr), &std::free)); dpi > 96)
                size = QSize(int(size.width() * 96 / dpi), int(size.height() * 96 / dpi));
        }
    }
    xcb_disconnect(c);
    return size;
}

void ApplyZoom(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    QSize screen = PlatformScreenSize();
    if (!screen.isValid()) {
        // Not on X: the screen can only be asked once a GUI application
        // exists, so a short-lived one is asked before the real one reads the factor.
        QGuiApplication probe(argc, argv);
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->availableGeometry().size();
    }
    const int zoom = ChooseZoom(ReadSetting(Setting::Zoom), screen);
    if (zoom > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(zoom));
}

void ApplyLocale()
{
    std::setlocale(LC_ALL, "");
}

std::jthread ReadXlibLocaleAhead()
{
    if (!RunsOnX11())
        return {};
    return std::jthread([] { XSupportsLocale(); });
}

void PreloadPlatformPlugins()
{
    if (!RunsOnX11() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH")
        || !qEnvironmentVariableIsEmpty("QT_PLUGIN_PATH"))
        return;
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    QStringList files = {plugins + QStringLiteral("/platforms/libqxcb.so")};
    // Without a module asked for, Qt's X11 platform takes the compose one.
    if (qEnvironmentVariableIsEmpty("QT_IM_MODULE") && qEnvironmentVariableIsEmpty("QT_IM_MODULES"))
        files << plugins + QStringLiteral("/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
    for (const QString &file : files)
        dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL); // never closed, as Qt keeps it
}

namespace {

void ReadIconsAhead(const QStringList &files)
{
    try {
        ReadResourceIconsAhead(files);
    } catch (...) {
        // no memory: ResourceIcon reads them itself
    }
}

} // namespace

IconReadAhead::IconReadAhead(const QStringList &icons) : thread_([icons] { ReadIconsAhead(icons); }) {}

IconReadAhead::~IconReadAhead()
{
    thread_.join();
}

std::jthread LookUpFontAhead()
{
    // A font of its own: a copy would share the application font's engine
    // data, which is not guarded.
    return std::jthread([description = QGuiApplication::font().toString()] {
        QFont font;
        if (font.fromString(description))
            QFontMetricsF(font).height();
    });
}

namespace {

constexpr int kAfterFirstFrameLatestMs = 100;

// The window's first exposure, then once that has been painted and
// flushed, the work; or the work when time is up.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget *window, std::function<void()> work) : QObject(window), work_(std::move(work))
    {
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
        QTimer::singleShot(kAfterFirstFrameLatestMs, this, [this] { Run(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run()
    {
        if (!work_)
            return;
        const std::function<void()> work = std::exchange(work_, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

} // namespace

void AfterFirstFrame(QWidget *window, std::function<void()> work)
{
    new FirstFrameWatch(window, std::move(work));
}

namespace {

// Prints the time of the first frame of window and ends the program.
class FirstFrameReporter : public QObject {
public:
    explicit FirstFrameReporter(std::function<QWidget *()> window) : QObject(qApp), window_(std::move(window)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done_ || event->type() != QEvent::Expose)
            return false;
        const QWidget *window = window_();
        if (window && window->windowHandle() == watched && window->windowHandle()->isExposed()) {
            done_ = true;
            // After the expose has been painted and flushed.
            QTimer::singleShot(0, this, [window] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const QSize size = window->size() * window->devicePixelRatio();
                std::printf("first-frame %lld %dx%d\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                            size.width(), size.height());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    std::function<QWidget *()> window_;
    bool done_ = false;
};

} // namespace

void ReportFirstFrameIfAsked(std::function<QWidget *()> window)
{
    if (!qEnvironmentVariableIsSet("QUILLOW_REPORT_FIRST_FRAME"))
        return;
    qApp->installEventFilter(new FirstFrameReporter(std::move(window)));
}
