#pragma once
#include <QFont>
#include <QString>
#include <thread>

// Fonts by the sizes the layouts give. A "cell height" of N pixels is the
// font's ascent plus descent, so its em is smaller; a "character height" is
// the em itself.
namespace Fonts {

// Sets fontconfig up, then hands it the metric-compatible Tahoma face
// (Wine's, when installed); before the application object exists and before
// anything else asks fontconfig, so that Qt lists the face in the one font
// scan it makes anyway.
void RegisterTahoma();

// RegisterTahoma on a thread of its own, with the fontconfig set-up that the
// first text pays for anyway, while the application object connects to the
// display. Made before the application object; Wait() before anything can
// ask for a font (the destructor waits too). Where a platform theme or style
// plugin could ask fontconfig for fonts while the application object is made,
// it registers at once, as RegisterTahoma does.
class TahomaRegistration {
public:
    TahomaRegistration();
    ~TahomaRegistration();
    TahomaRegistration(const TahomaRegistration &) = delete;
    TahomaRegistration &operator=(const TahomaRegistration &) = delete;
    void Wait();

private:
    std::thread thread_;
};

struct Style {
    int weight = 400;     // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool antialias = false; // ClearType on
};

// The largest pixel size of family whose ascent + descent is at most
// cellHeight (at least 1). Ascent and descent are the face's own cell
// metrics (its Windows ascent and descent, where it has them), the same with
// and without antialiasing, so that text keeps its place when ClearType is
// switched. Cached per family and height.
int PixelSizeForCellHeight(const QString &family, int cellHeight);

// "Tahoma" at the given cell height.
QFont ByCellHeight(int cellHeight, const Style &style = {});
// "Tahoma" with an em of charHeight pixels.
QFont ByCharHeight(int charHeight, const Style &style = {});

// The baseline's distance from the top of the font's cell, in pixels, by the
// same metrics as PixelSizeForCellHeight.
int CellAscent(const QFont &font);

} // namespace Fonts
