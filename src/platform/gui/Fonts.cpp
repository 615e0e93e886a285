#include "platform/gui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QtEndian>
#include <cmath>
#include <mutex>

#include <fontconfig/fontconfig.h>

namespace {

const QString kFamily = QStringLiteral("Tahoma");

QFont Styled(QFont font, const Fonts::Style &style)
{
    font.setWeight(QFont::Weight(style.weight));
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStyleStrategy(style.antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

// Ascent and descent per em. Qt reports the typographic metrics, which for
// some faces (Wine's Tahoma among them) leave out part of the cell that the
// face declares for screen use; the OS/2 table's Windows ascent and descent
// are that cell.
struct CellMetrics {
    double ascent = 0;
    double descent = 0;
};

// The caches below serve painting on other threads too.
CellMetrics MetricsOf(const QString &family)
{
    static QHash<QString, CellMetrics> cache;
    static std::mutex lock;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = cache.constFind(family); it != cache.constEnd())
            return *it;
    }
    QFont font(family);
    font.setPixelSize(1000);
    CellMetrics metrics;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
        const auto *data = reinterpret_cast<const uchar *>(os2.constData());
        metrics.ascent = qFromBigEndian<quint16>(data + 74) / raw.unitsPerEm();
        metrics.descent = qFromBigEndian<quint16>(data + 76) / raw.unitsPerEm();
    }
    if (metrics.ascent + metrics.descent <= 0) {
        const QFontMetricsF m(font);
        metrics = {m.ascent() / 1000.0, m.descent() / 1000.0};
    }
    std::lock_guard<std::mutex> hold(lock);
    cache.insert(family, metrics);
    return metrics;
}

// Whether a plugin that the application object loads while it is made could
// run code of its own that reads fonts: a platform theme (GTK's reads them
// through Pango) or a style. Qt's own look reads none there.
bool PluginsMayReadFonts()
{
    QStringList roots = {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    roots += qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    if (const QFileInfo self(QStringLiteral("/proc/self/exe")); self.exists())
        roots << self.canonicalPath(); // Qt looks beside the program too
    for (const QString &root : roots)
        for (const char *kind : {"/platformthemes", "/styles"})
            if (!QDir(root + QLatin1String(kind)).entryList(QDir::Files).isEmpty())
                return true;
    return false;
}

// The releases whose FcConfigSetCurrent takes a reference of its own.
constexpr int kSetCurrentReferences = 21391;

// fontconfig's own set-up reads the configuration in use and then, only to
// describe them to its tools, every rule file it ships, in use or not:
// about 40 % of its first call. The configuration in use is read here the
// same way (FONTCONFIG_FILE, FONTCONFIG_PATH and FONTCONFIG_SYSROOT
// included) and made the current one. Where it cannot be read or names no
// cache folder, nothing is set: fontconfig's own set-up then runs when
// first asked, with its fallbacks and warnings.
void LoadFontConfiguration()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (FcGetVersion() < kSetCurrentReferences)
            return;
        FcConfig *config = FcConfigCreate();
        if (!config)
            return;
        bool usable = FcConfigParseAndLoad(config, nullptr, FcTrue);
        if (usable) {
            FcStrList *cacheDirs = FcConfigGetCacheDirs(config);
            usable = cacheDirs && FcStrListNext(cacheDirs);
            if (cacheDirs)
                FcStrListDone(cacheDirs);
        }
        if (usable && FcConfigBuildFonts(config))
            FcConfigSetCurrent(config);
        FcConfigDestroy(config); // the current configuration holds its own reference
    });
}

int CellOf(const QString &family, int pixelSize)
{
    const CellMetrics m = MetricsOf(family);
    return static_cast<int>(std::lround(m.ascent * pixelSize)) + static_cast<int>(std::lround(m.descent * pixelSize));
}

} // namespace

namespace Fonts {

void RegisterTahoma()
{
    LoadFontConfiguration();
    static const char kTahomaPath[] = "/usr/share/wine/fonts/tahoma.ttf";
    if (QFile::exists(QString::fromLatin1(kTahomaPath)))
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(kTahomaPath));
}

TahomaRegistration::TahomaRegistration()
{
    if (PluginsMayReadFonts())
        RegisterTahoma();
    else
        thread_ = std::thread(&RegisterTahoma);
}

TahomaRegistration::~TahomaRegistration()
{
    Wait();
}

void TahomaRegistration::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

int PixelSizeForCellHeight(const QString &family, int cellHeight)
{
    static QHash<QPair<QString, int>, int> cache;
    static std::mutex lock;
    const auto key = qMakePair(family, cellHeight);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    int size = std::max(1, cellHeight);
    while (size > 1 && CellOf(family, size) > cellHeight)
        --size;
    std::lock_guard<std::mutex> hold(lock);
    cache.insert(key, size);
    return size;
}

QFont ByCellHeight(int cellHeight, const Style &style)
{
    QFont f(kFamily);
    f.setPixelSize(PixelSizeForCellHeight(kFamily, cellHeight));
    return Styled(f, style);
}

QFont ByCharHeight(int charHeight, const Style &style)
{
    QFont f(kFamily);
    f.setPixelSize(std::max(1, charHeight));
    return Styled(f, style);
}

int CellAscent(const QFont &font)
{
    return static_cast<int>(std::lround(MetricsOf(font.family()).ascent * font.pixelSize()));
}

} // namespace Fonts
