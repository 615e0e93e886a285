#include "platform/gui/Fonts.h"

#include <QFontMetrics>
#include <QHash>

namespace {

const QString kFamily = QStringLiteral("Tahoma");

QFont Styled(QFont font, const Fonts::Spec &spec)
{
    font.setWeight(QFont::Weight(spec.weight));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStyleStrategy(spec.antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

int CellOf(const QString &family, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    const QFontMetrics m(f);
    return m.ascent() + m.descent();
}

} // namespace

namespace Fonts {

int PixelSizeForCellHeight(const QString &family, int cellHeight)
{
    static QHash<QPair<QString, int>, int> cache;
    const auto key = qMakePair(family, cellHeight);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    int size = std::max(1, cellHeight);
    while (size > 1 && CellOf(family, size) > cellHeight)
        --size;
    cache.insert(key, size);
    return size;
}

QFont ByCellHeight(int cellHeight, const Spec &spec)
{
    QFont f(kFamily);
    f.setPixelSize(PixelSizeForCellHeight(kFamily, cellHeight));
    return Styled(f, spec);
}

QFont ByCharHeight(int charHeight, const Spec &spec)
{
    QFont f(kFamily);
    f.setPixelSize(std::max(1, charHeight));
    return Styled(f, spec);
}

} // namespace Fonts
