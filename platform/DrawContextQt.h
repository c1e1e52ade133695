#pragma once
// DrawContext on a QPainter: printers, PDF output, the print preview and widgets (graphs).
//
// Logical coordinates are mapped by hand (not by a painter transform) so that text stays
// upright under the y-up mapping: a point is moved to the viewport origin and scaled by the
// device resolution. Fonts get their pixel size from the logical height (a negative height is
// the pixel size itself under MM_TEXT); weight 600 is demi-bold; an escapement rotates the
// text about its reference point. The character set is kept by the callers but plays no part:
// Qt fonts cover every script. The face "Arial" is served by a metric-compatible face where
// Arial itself is missing, and the "Symbol" face by its Unicode equivalents (0xD6 check mark,
// 0x2D minus).
//
// The pen, brush and text colour start as in GDI (black pen of width 1, white brush, black
// text) but are put on the painter only once selected, so a caller that never selects one
// draws with the painter's own pen.

#include <QColor>
#include <QFont>
#include <QPoint>

#include "platform/DrawContext.h"

class QPainter;

namespace plat {

class QtDrawContext : public DrawContext {
public:
    // dpi: the device's resolution (QPaintDevice::logicalDpiX/Y).
    QtDrawContext(QPainter& painter, int dpiX, int dpiY);
    explicit QtDrawContext(QPainter& painter);

    void SetMapMode(int mode) override { m_mapMode = mode; }
    void SetViewportOrg(int x, int y) override { m_origin = QPoint(x, y); }
    void SelectFont(const FontSpec& font) override;
    unsigned SetTextAlign(unsigned align) override;
    void TextOut(int x, int y, const QString& text) override;
    QSize GetTextExtent(const QString& text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    PenSpec SelectPen(const PenSpec& pen) override;
    COLORREF SelectBrush(COLORREF color) override;
    COLORREF SetTextColor(COLORREF color) override;
    TextMetric GetTextMetrics() override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;

    static QColor ToQColor(COLORREF color);

    // The family a face resolves to on this system (tests check that "Arial" is measured right).
    static QString ResolvedFamily(const QString& face);

private:
    QPointF ToDevice(int x, int y) const;
    double ToLogicalX(double deviceUnits) const;
    double ToLogicalY(double deviceUnits) const;
    QString MapSymbolText(const QString& text) const;

    QPainter& m_painter;
    int m_dpiX, m_dpiY;
    int m_mapMode = MM_TEXT;
    QPoint m_origin;
    QPointF m_current;
    unsigned m_align = TA_LEFT | TA_TOP;
    bool m_symbolFont = false;
    int m_escapement = 0;
    PenSpec m_pen;
    COLORREF m_brush = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    bool m_textColorSet = false;
};

}  // namespace plat
