/*
 * Turns what a QPainter draws on the device into SVG markup. The painter gets the engine from
 * paintEngine, reports pen, brush and transform changes to updateState, and sends shapes to
 * drawPath or drawPolygon; Qt's base class reduces lines, rectangles and ellipses to these two.
 * Both end in Emit, which appends one path element to the body using the state last reported.
 * Document wraps that body in the svg root. Starting a new painter clears the body, so the markup
 * has to be fetched before the device is painted on again.
 */
#include "SvgDevice.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QTextStream>

namespace {

QString Number(qreal v)
{
    // Six significant digits without trailing zeros, and a decimal point whatever the locale, as
    // SVG requires.
    return QString::number(v, 'g', 6);
}

QString Colour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString Opacity(const char *attribute, const QColor &c)
{
    if (c.alpha() == 255)
        return {};
    // The leading space lets the result be appended straight to other attributes; an alpha of 220
    // gives 220 / 255 = 0.862745.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), Number(c.alphaF()));
}

QString PathData(const QPainterPath &path)
{
    QString d;
    QTextStream out(&d);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out << 'M' << Number(e.x) << ' ' << Number(e.y);
        } else if (e.isLineTo()) {
            out << 'L' << Number(e.x) << ' ' << Number(e.y);
        } else if (e.isCurveTo()) {
            out << 'C';
            // Qt stores a cubic as one curve element and two data elements, which make up a single
            // C command: AppIcon's first curve becomes "C18 26 30 10 45 3". Adding 2 to `i` then
            // skips the two data elements.
            for (int k = 0; k < 3 && i + k < path.elementCount(); ++k) {
                const QPainterPath::Element c = path.elementAt(i + k);
                out << (k ? " " : "") << Number(c.x) << ' ' << Number(c.y);
            }
            i += 2;
        }
    }
    return d;
}

const char *Cap(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::RoundCap: return "round";
    case Qt::SquareCap: return "square";
    default: return "butt";
    }
}

const char *Join(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::RoundJoin: return "round";
    case Qt::BevelJoin: return "bevel";
    default: return "miter";
    }
}

} // namespace

class SvgPaintEngine final : public QPaintEngine {
public:
    // PainterPaths and PrimitiveTransform tell QPainter that the engine handles curves and
    // transforms itself, so shapes arrive in the painter's coordinates and Emit has to write the
    // matrix.
    SvgPaintEngine() : QPaintEngine(PainterPaths | PrimitiveTransform | AlphaBlend | Antialiasing) {}

    bool begin(QPaintDevice *) override
    {
        body_.clear();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the parts flagged as dirty are taken over; the others keep their value from earlier
        // shapes.
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyBrush)
            brush_ = state.brush();
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
    }

    void drawPath(const QPainterPath &path) override { Emit(path); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // addPolygon leaves the outline open, so all modes but the polyline need the closing line.
        // A polyline is also passed on as open, so that it is never filled.
        if (mode != PolylineMode)
            path.closeSubpath();
        Emit(path, mode == PolylineMode);
    }

    // Pure virtual in QPaintEngine, so it has to be defined; pixmaps add nothing to the markup.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

    const QString &Body() const { return body_; }

private:
    void Emit(const QPainterPath &path, bool open = false)
    {
        QString fill = QStringLiteral("none");
        QString extra;
        // Only solid brushes give a fill; any other style is written as "none".
        if (!open && brush_.style() == Qt::SolidPattern) {
            fill = Colour(brush_.color());
            extra += Opacity("fill-opacity", brush_.color());
        }
        QString stroke = QStringLiteral("none");
        if (pen_.style() != Qt::NoPen) {
            stroke = Colour(pen_.color());
            extra += QStringLiteral(" stroke-width=\"%1\" stroke-linecap=\"%2\" stroke-linejoin=\"%3\"")
                         .arg(Number(pen_.widthF()), QLatin1String(Cap(pen_.capStyle())),
                              QLatin1String(Join(pen_.joinStyle())));
            extra += Opacity("stroke-opacity", pen_.color());
        }
        // The path is written in the painter's coordinates, so that a pen's
        // width scales with the drawing as it does in the PNGs.
        const QTransform &t = transform_;
        QString transform;
        // The six values stand in the order of SVG's matrix(a b c d e f); an identity transform is
        // left out.
        if (!t.isIdentity())
            transform = QStringLiteral(" transform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
                            .arg(Number(t.m11()), Number(t.m12()), Number(t.m21()), Number(t.m22()),
                                 Number(t.dx()), Number(t.dy()));
        body_ += QStringLiteral("  <path d=\"%1\" fill=\"%2\" stroke=\"%3\"%4%5/>\n")
                     .arg(PathData(path), fill, stroke, extra, transform);
    }

    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    QString body_;
};

SvgDevice::SvgDevice(int units) : units_(units), engine_(std::make_unique<SvgPaintEngine>()) {}

// Defined here because unique_ptr needs the complete SvgPaintEngine to delete it, and the header
// only declares that class.
SvgDevice::~SvgDevice() = default;

QPaintEngine *SvgDevice::paintEngine() const
{
    return engine_.get();
}

int SvgDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return units_;
    case PdmWidthMM:
    case PdmHeightMM:
        // 25.4 mm to 96 dots in whole numbers: 48 units give 12192 / 960 = 12, rounded down.
        return units_ * 254 / 960; // 96 dpi
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0;
    }
}

QString SvgDevice::Document() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\">\n%2</svg>\n")
        .arg(units_)
        .arg(engine_->Body());
}
