#include "platform/gui/ResourceIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

namespace {

void AddPng(QIcon &icon, const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    while (reader.read(&image)) // the ratio comes from an "@2x" name
        icon.addPixmap(QPixmap::fromImage(image));
}

} // namespace

QIcon ResourceIcon(const QString &pngPath)
{
    QIcon icon;
    AddPng(icon, pngPath);
    // QIcon(path) looks for the "@Nx" file of the application's ratio
    // rounded up, down to 2; the program has "@2x" files only.
    if (qApp && qApp->devicePixelRatio() > 1 && pngPath.endsWith(QLatin1String(".png"))
        && qEnvironmentVariableIsEmpty("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING")) {
        const QString twice = pngPath.chopped(4) + QStringLiteral("@2x.png");
        if (QFile::exists(twice))
            AddPng(icon, twice);
    }
    return icon;
}
