#pragma once
// DrawContext for tests: records every operation with its logical coordinates and measures
// text by a rule that tests can rely on (by default every character is |height| * 2 / 5 wide,
// so a -26 font gives 10 units per character; a test may install its own measure). The text
// metrics follow the same measure: the cell height and width of "x". With a target context
// every operation is passed on to it as well and the target measures the text, so a test can
// record exactly what was painted.

#include <functional>
#include <vector>

#include "platform/DrawContext.h"

namespace plat {

struct DrawOp {
    enum class Kind { MapMode, ViewportOrg, Font, Align, Text, MoveTo, LineTo, Pen, Brush, TextColor, Rectangle, Arc };
    Kind kind;
    int x = 0, y = 0;    // point, mapping mode (x) or alignment (x); left, top of a rectangle
    QString text;        // Text only
    FontSpec font;       // Font; for Text the font selected when it was drawn
    unsigned align = 0;  // for Text: the alignment in force
    int x2 = 0, y2 = 0;  // Rectangle, Arc: right, bottom
    int xs = 0, ys = 0;  // Arc: start point
    int xe = 0, ye = 0;  // Arc: end point
    PenSpec pen{};       // Pen: the pen selected; LineTo, Rectangle, Arc: the pen in force
    COLORREF color = 0;  // Brush, TextColor: the colour; Rectangle: the brush; Text: text colour

    // One line such as: text 240 -160 "Bestellnummer"
    QString ToString() const;
};

class RecordingDrawContext : public DrawContext {
public:
    using Measure = std::function<QSize(const FontSpec&, const QString&)>;

    RecordingDrawContext();
    void SetMeasure(Measure measure) { m_measure = std::move(measure); }
    void SetTarget(DrawContext* target) { m_target = target; }

    void SetMapMode(int mode) override;
    void SetViewportOrg(int x, int y) override;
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

    const std::vector<DrawOp>& Ops() const { return m_ops; }
    // Only the text operations, in order.
    std::vector<DrawOp> Texts() const;
    // Only the operations of one kind, in order.
    std::vector<DrawOp> OpsOf(DrawOp::Kind kind) const;
    // Line segments (from the previous point to a LineTo), with the pen they were drawn in.
    struct Segment {
        int x1, y1, x2, y2;
        PenSpec pen;
    };
    std::vector<Segment> Segments() const;
    const FontSpec& CurrentFont() const { return m_font; }
    int MapMode() const { return m_mapMode; }
    // Every operation as ToString lines joined by "\n".
    QString Dump() const;
    void Clear() { m_ops.clear(); }

private:
    void RecordColor(DrawOp::Kind kind, COLORREF color);

    std::vector<DrawOp> m_ops;
    FontSpec m_font;
    unsigned m_align = TA_LEFT | TA_TOP;
    int m_mapMode = MM_TEXT;
    PenSpec m_pen;
    COLORREF m_brush = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    Measure m_measure;
    DrawContext* m_target = nullptr;
};

}  // namespace plat
