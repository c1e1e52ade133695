#pragma once
// A drawing context shaped like the GDI device context the print and graph code was written
// for: fonts by face, height, weight, italic, underline, escapement and character set; text out
// at a point with a text alignment and colour; text extents and metrics; lines, rectangles and
// arcs with a selected pen and brush; the mapping mode MM_LOMETRIC (one logical unit is 0.1 mm,
// y grows upwards) with the viewport origin in device units.
//
// Implementations: QtDrawContext (a QPainter on a printer, a PDF writer, the print preview or a
// widget) and RecordingDrawContext (tests/support: records every operation, measures text by a
// rule).

#include <QSize>
#include <QString>
#include <cstdint>

namespace plat {

// Mapping modes.
constexpr int MM_TEXT = 1;      // logical unit = device unit, y down
constexpr int MM_LOMETRIC = 2;  // logical unit = 0.1 mm, y up

// Text alignment flags (combinable as in GDI; 0 is top-left).
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Font weights.
constexpr int FW_NORMAL = 400;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;

// A colour as GDI packs it: 0x00bbggrr.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) {
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return int((c >> 16) & 0xFF);
}

// A font as the print code asks for it. A negative height is the character height (without
// internal leading), a positive one the cell height, both in logical units.
struct FontSpec {
    QString face;
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    uint8_t charset = 0;
    // Angle of the text line in tenths of a degree, counter-clockwise (900: the text runs
    // upwards from its reference point).
    int escapement = 0;

    bool operator==(const FontSpec&) const = default;
};

// A solid pen; width in device units. A context starts with a black pen of width 1.
struct PenSpec {
    COLORREF color = RGB(0, 0, 0);
    int width = 1;

    bool operator==(const PenSpec&) const = default;
};

// Of the selected font: the cell height and the average character width.
struct TextMetric {
    int height = 0;
    int aveCharWidth = 0;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    virtual void SetMapMode(int mode) = 0;
    // Origin of the logical coordinates, in device units from the top-left of the printable area.
    virtual void SetViewportOrg(int x, int y) = 0;
    // Creates the font and selects it; it stays selected until the next SelectFont.
    virtual void SelectFont(const FontSpec& font) = 0;
    virtual unsigned SetTextAlign(unsigned align) = 0;  // returns the previous alignment
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // Width and height of the text in the selected font, in logical units.
    virtual QSize GetTextExtent(const QString& text) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;

    // Selects a pen (lines, outlines) and returns the one selected before.
    virtual PenSpec SelectPen(const PenSpec& pen) = 0;
    // Selects a solid brush (rectangle fills; a context starts with white) and returns the
    // colour selected before.
    virtual COLORREF SelectBrush(COLORREF color) = 0;
    // Colour of TextOut (black at the start); returns the previous one.
    virtual COLORREF SetTextColor(COLORREF color) = 0;
    virtual TextMetric GetTextMetrics() = 0;
    // Fills the rectangle with the brush and outlines it with the pen; as in GDI the right and
    // bottom edges lie outside (the outline runs on left..right-1, top..bottom-1).
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // The elliptic arc inside the rectangle from the ray towards the start point counter-
    // clockwise to the ray towards the end point, in the pen; equal points draw the whole
    // ellipse.
    virtual void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) = 0;
};

}  // namespace plat
