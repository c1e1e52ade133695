#pragma once
// A drawing context for printed pages, shaped like the GDI device context the print code was
// written for: fonts by face, height, weight, italic, underline and character set; text out at
// a point with a text alignment; text extents; lines; the mapping mode MM_LOMETRIC (one logical
// unit is 0.1 mm, y grows upwards) with the viewport origin in device units.
//
// Implementations: QtDrawContext (a QPainter on a printer, a PDF writer or the print preview)
// and RecordingDrawContext (tests: records every operation, measures text by a rule).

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
constexpr int FW_BOLD = 700;

// A font as the print code asks for it. A negative height is the character height (without
// internal leading), a positive one the cell height, both in logical units.
struct FontSpec {
    QString face;
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    uint8_t charset = 0;

    bool operator==(const FontSpec&) const = default;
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
};

}  // namespace plat
