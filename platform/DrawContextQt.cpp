/*
 * Implements the DrawContext calls on a QPainter by converting each logical point to device pixels
 * in ToDevice, and each device measurement back to logical units in ToLogicalX/Y. Both conversions
 * are driven by the map mode and by the resolution fixed at construction. SelectFont,
 * SetTextAlign, SelectBrush and SetTextColor mostly store state that TextOut and Rectangle read
 * later, whereas SelectPen puts its pen on the painter at once. MoveTo keeps the current point in
 * device units for the next LineTo.
 */
#include "platform/DrawContextQt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace plat {

namespace {

// Faces that documents name but Linux desktops rarely have; each maps to a metric-compatible
// face where one is installed (fonts-liberation).
void InstallFaceSubstitutes() {
    // The lambda runs only on the first call, because a function-local static is initialised once
    // per process. Later constructors and ResolvedFamily calls therefore neither query the font
    // database again nor stack up substitutions.
    static const bool done = [] {
        const QStringList families = QFontDatabase::families();
        auto has = [&](const char* f) { return families.contains(QString::fromLatin1(f), Qt::CaseInsensitive); };
        if (!has("Arial") && has("Liberation Sans")) QFont::insertSubstitution("Arial", "Liberation Sans");
        // Symbol gets a list of candidates tried in order, so whichever of the three is installed
        // serves it.
        if (!has("Symbol")) {
            QFont::insertSubstitutions("Symbol", {"DejaVu Sans", "Liberation Sans", "FreeSerif"});
        }
        return true;
    }();
    (void)done;
}

}  // namespace

// A resolution of zero or below falls back to 96, so the LOMETRIC scale in ToLogicalX/Y never
// divides by zero.
QtDrawContext::QtDrawContext(QPainter& painter, int dpiX, int dpiY)
    : m_painter(painter), m_dpiX(dpiX > 0 ? dpiX : 96), m_dpiY(dpiY > 0 ? dpiY : 96) {
    InstallFaceSubstitutes();
}

// The resolution is read from the painter's device; a painter without a device gets 96 in both
// directions.
QtDrawContext::QtDrawContext(QPainter& painter)
    : QtDrawContext(painter, painter.device() ? painter.device()->logicalDpiX() : 96,
                    painter.device() ? painter.device()->logicalDpiY() : 96) {}

QString QtDrawContext::ResolvedFamily(const QString& face) {
    InstallFaceSubstitutes();
    // QFontInfo reports the family Qt actually matched after substitution, which can differ from
    // the face asked for.
    return QFontInfo(QFont(face)).family();
}

QPointF QtDrawContext::ToDevice(int x, int y) const {
    // MM_LOMETRIC units are tenths of a millimetre, 254 to the inch. At 300 dpi, x = 254 lands 300
    // pixels right of the origin, and y is subtracted because the logical y axis points up. Any
    // other mode is treated as one unit per pixel.
    if (m_mapMode == MM_LOMETRIC) return QPointF(m_origin.x() + x * m_dpiX / 254.0, m_origin.y() - y * m_dpiY / 254.0);
    return QPointF(m_origin.x() + x, m_origin.y() + y);
}

double QtDrawContext::ToLogicalX(double d) const {
    // This is the inverse of the ToDevice scale without the origin, so it converts lengths such as
    // text widths, not positions.
    return m_mapMode == MM_LOMETRIC ? d * 254.0 / m_dpiX : d;
}
double QtDrawContext::ToLogicalY(double d) const {
    return m_mapMode == MM_LOMETRIC ? d * 254.0 / m_dpiY : d;
}

void QtDrawContext::SelectFont(const FontSpec& fontSpec) {
    QFont font(fontSpec.face);
    const double logical = std::abs(fontSpec.height);
    // Only the absolute height is scaled; its sign then picks cell height or em size. Under
    // LOMETRIC at 300 dpi, height 50 gives 59.06 pixels, and a positive height makes that
    // round(59.06 * 0.87) = 51.
    const double pixels = m_mapMode == MM_LOMETRIC ? logical * m_dpiY / 254.0 : logical;
    // A positive height is the cell height; the em size is about 0.87 of it for these faces.
    font.setPixelSize(std::max(1, int(std::lround(fontSpec.height > 0 ? pixels * 0.87 : pixels))));
    // Only three weights are distinguished: weights from FW_SEMIBOLD up to below FW_BOLD are
    // demi-bold, and lower weights are normal.
    font.setWeight(fontSpec.weight >= FW_BOLD       ? QFont::Bold
                   : fontSpec.weight >= FW_SEMIBOLD ? QFont::DemiBold
                                                    : QFont::Normal);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setKerning(false);  // GDI measures text without kerning
    m_painter.setFont(font);
    // This flag makes TextOut and GetTextExtent substitute characters for this face alone.
    m_symbolFont = fontSpec.face.compare(u"Symbol", Qt::CaseInsensitive) == 0;
    // The escapement is kept in tenths of a degree for TextOut; the QFont itself carries no
    // rotation.
    m_escapement = fontSpec.escapement;
}

unsigned QtDrawContext::SetTextAlign(unsigned align) {
    const unsigned previous = m_align;
    m_align = align;
    return previous;
}

QString QtDrawContext::MapSymbolText(const QString& text) const {
    if (!m_symbolFont) return text;
    QString out = text;
    // Iterating by reference edits the copy in place; every other character passes through
    // unchanged.
    for (QChar& c : out) {
        if (c.unicode() == 0xD6)
            c = QChar(0x221A);  // radical sign, used as a check mark
        else if (c.unicode() == 0x2D)
            c = QChar(0x2212);
    }
    return out;
}

void QtDrawContext::TextOut(int x, int y, const QString& text) {
    const QString shown = MapSymbolText(text);
    const QFontMetricsF fm(m_painter.font(), m_painter.device());
    const QPointF at = ToDevice(x, y);
    double left = at.x();
    // Centre is tested first as a full mask because its bits include TA_RIGHT's, so a plain
    // TA_RIGHT test would also match centred text.
    if ((m_align & TA_CENTER) == TA_CENTER)
        left -= fm.horizontalAdvance(shown) / 2.0;
    else if (m_align & TA_RIGHT)
        left -= fm.horizontalAdvance(shown);
    // The default top alignment puts the baseline one ascent below the reference point.
    // TA_BASELINE shares a bit with TA_BOTTOM, so it too is tested first as a full mask.
    double baseline = at.y() + fm.ascent();
    if ((m_align & TA_BASELINE) == TA_BASELINE)
        baseline = at.y();
    else if (m_align & TA_BOTTOM)
        baseline = at.y() - fm.descent();
    // The painter's pen is swapped only while this text is drawn and is restored afterwards, so
    // the selected line pen survives. Before any SetTextColor, text is drawn with whatever pen is
    // current.
    QPen previous;
    if (m_textColorSet) {
        previous = m_painter.pen();
        m_painter.setPen(ToQColor(m_textColor));
    }
    if (m_escapement == 0) {
        m_painter.drawText(QPointF(left, baseline), shown);
    } else {
        // GDI turns the text about its reference point, counter-clockwise on the screen.
        m_painter.save();
        m_painter.translate(at);
        // QPainter's positive angles turn clockwise on screen, hence the negation: an escapement
        // of 900 turns the text 90 degrees the other way.
        m_painter.rotate(-m_escapement / 10.0);
        // Offsets relative to the reference point keep the alignment computed above within the
        // rotated frame.
        m_painter.drawText(QPointF(left - at.x(), baseline - at.y()), shown);
        m_painter.restore();
    }
    if (m_textColorSet) m_painter.setPen(previous);
}

QSize QtDrawContext::GetTextExtent(const QString& text) {
    const QFontMetricsF fm(m_painter.font(), m_painter.device());
    // Both sizes come back rounded and in logical units. The height is the font's line height, not
    // the ink of the text.
    return QSize(int(std::lround(ToLogicalX(fm.horizontalAdvance(MapSymbolText(text))))),
                 int(std::lround(ToLogicalY(fm.height()))));
}

void QtDrawContext::MoveTo(int x, int y) {
    // The point is stored already in device units, so LineTo draws without converting it again and
    // a later SetViewportOrg does not move it.
    m_current = ToDevice(x, y);
}

void QtDrawContext::LineTo(int x, int y) {
    const QPointF to = ToDevice(x, y);
    m_painter.drawLine(m_current, to);
    // The end becomes the next start, so consecutive LineTo calls draw a connected polyline.
    m_current = to;
}

QColor QtDrawContext::ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

PenSpec QtDrawContext::SelectPen(const PenSpec& pen) {
    const PenSpec previous = m_pen;
    m_pen = pen;
    QPen qpen(ToQColor(pen.color));
    // A width of 0 or less is drawn as 1 pixel. The width is taken as device pixels and is not
    // scaled by the map mode.
    qpen.setWidth(std::max(1, pen.width));
    // GDI's wide pens end round; a pen of width 1 covers exactly the pixels of the line.
    qpen.setCapStyle(pen.width > 1 ? Qt::RoundCap : Qt::SquareCap);
    m_painter.setPen(qpen);
    return previous;
}

COLORREF QtDrawContext::SelectBrush(COLORREF color) {
    // The brush colour is only stored for Rectangle; the painter's own brush is never changed
    // here.
    const COLORREF previous = m_brush;
    m_brush = color;
    return previous;
}

COLORREF QtDrawContext::SetTextColor(COLORREF color) {
    const COLORREF previous = m_textColor;
    m_textColor = color;
    // From now on, every TextOut switches the pen to this colour for the duration of its drawing.
    m_textColorSet = true;
    return previous;
}

TextMetric QtDrawContext::GetTextMetrics() {
    const QFontMetricsF fm(m_painter.font(), m_painter.device());
    // Returns the line height and the average character width, in that order, both rounded to
    // logical units.
    return {int(std::lround(ToLogicalY(fm.height()))), int(std::lround(ToLogicalX(fm.averageCharWidth())))};
}

void QtDrawContext::Rectangle(int left, int top, int right, int bottom) {
    // normalized() orders the corners. Under LOMETRIC, a logical top above the bottom would
    // otherwise become a negative device height.
    const QRectF area = QRectF(ToDevice(left, top), ToDevice(right, bottom)).normalized();
    // The fill covers the whole area. The outline is pulled in one pixel at the right and bottom
    // so it stays inside it, as GDI excludes a rectangle's right and bottom edges.
    m_painter.fillRect(area, ToQColor(m_brush));
    // save/restore keeps the no-brush setting from leaking into later drawing; the current pen
    // draws the outline.
    m_painter.save();
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(area.adjusted(0, 0, -1, -1));
    m_painter.restore();
}

void QtDrawContext::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    const QRectF box = QRectF(ToDevice(left, top), ToDevice(right, bottom)).normalized().adjusted(0, 0, -1, -1);
    const QPointF centre = box.center();
    const QPointF from = ToDevice(xStart, yStart), to = ToDevice(xEnd, yEnd);
    m_painter.save();
    m_painter.setBrush(Qt::NoBrush);
    // Equal start and end points draw the whole ellipse, as in GDI.
    if (from == to) {
        m_painter.drawEllipse(box);
    } else {
        // Angles counter-clockwise on the screen, as QPainter counts them.
        const double a0 = std::atan2(centre.y() - from.y(), from.x() - centre.x()) * 180.0 / M_PI;
        const double a1 = std::atan2(centre.y() - to.y(), to.x() - centre.x()) * 180.0 / M_PI;
        double span = a1 - a0;
        while (span <= 0) span += 360.0;
        // QPainter takes angles in sixteenths of a degree.
        m_painter.drawArc(box, int(std::lround(a0 * 16)), int(std::lround(span * 16)));
    }
    m_painter.restore();
}

}  // namespace plat
