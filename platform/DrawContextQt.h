#pragma once
// DrawContext on a QPainter: printers, PDF output and the print preview.
//
// Logical coordinates are mapped by hand (not by a painter transform) so that text stays
// upright under the y-up mapping: a point is moved to the viewport origin and scaled by the
// device resolution. Fonts get their pixel size from the logical height. The face "Arial" is
// served by a metric-compatible face where Arial itself is missing, and the "Symbol" face by
// its Unicode equivalents (0xD6 check mark, 0x2D minus).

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
};

}  // namespace plat
