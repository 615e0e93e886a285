#pragma once
#include <QPaintDevice>
#include <QString>
#include <memory>

class SvgPaintEngine;

// A paint device that records what a drawing paints as SVG markup, so that the
// scalable program icon comes from the same drawing as the PNG sizes. It knows
// what the drawings use: solid pens and brushes, paths, polygons, lines,
// rectangles and ellipses, under any affine transform.
class SvgDevice final : public QPaintDevice {
public:
    explicit SvgDevice(int units);
    ~SvgDevice() override;

    QPaintEngine *paintEngine() const override;
    // The whole document once the painter has ended.
    QString Document() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int units_;
    std::unique_ptr<SvgPaintEngine> engine_;
};
