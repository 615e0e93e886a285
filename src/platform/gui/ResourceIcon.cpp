#include "platform/gui/ResourceIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <mutex>

namespace {

QList<QImage> ReadPng(const QString &file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QList<QImage> images;
    QImage image;
    while (reader.read(&image)) // the ratio comes from an "@2x" name
        images << image;
    return images;
}

// What a read ahead has left for ResourceIcon to take, and the files
// ResourceIcon has asked for already: a read ahead leaves those alone.
struct ReadAhead {
    std::mutex lock;
    QHash<QString, QList<QImage>> images;
    QSet<QString> asked;

    QList<QImage> Take(const QString &file)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            asked.insert(file);
            if (auto it = images.find(file); it != images.end()) {
                QList<QImage> taken = std::move(*it);
                images.erase(it);
                return taken;
            }
        }
        return ReadPng(file);
    }
    bool Wanted(const QString &file)
    {
        std::lock_guard<std::mutex> hold(lock);
        return !asked.contains(file);
    }
};

ReadAhead &Ahead()
{
    static ReadAhead ahead;
    return ahead;
}

} // namespace

QStringList ResourceIconFiles(const QString &pngPath)
{
    QStringList files = {pngPath};
    // QIcon(path) looks for the "@Nx" file of the application's ratio
    // rounded up, down to 2; the program has "@2x" files only.
    if (qApp && qApp->devicePixelRatio() > 1 && pngPath.endsWith(QLatin1String(".png"))
        && qEnvironmentVariableIsEmpty("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING")) {
        const QString twice = pngPath.chopped(4) + QStringLiteral("@2x.png");
        if (QFile::exists(twice))
            files << twice;
    }
    return files;
}

void ReadResourceIconsAhead(const QStringList &files)
{
    ReadAhead &ahead = Ahead();
    for (const QString &file : files) {
        if (!ahead.Wanted(file))
            continue;
        QList<QImage> images = ReadPng(file);
        std::lock_guard<std::mutex> hold(ahead.lock);
        if (!ahead.asked.contains(file)) // else it was read meanwhile
            ahead.images.insert(file, std::move(images));
    }
}

QIcon ResourceIcon(const QString &pngPath)
{
    QIcon icon;
    for (const QString &file : ResourceIconFiles(pngPath))
        for (const QImage &image : Ahead().Take(file))
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
