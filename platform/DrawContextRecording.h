#pragma once
// DrawContext for tests: records every operation with its logical coordinates and measures
// text by a rule that tests can rely on (by default every character is |height| * 2 / 5 wide,
// so a -26 font gives 10 units per character; a test may install its own measure).

#include <functional>
#include <vector>

#include "platform/DrawContext.h"

namespace plat {

struct DrawOp {
    enum class Kind { MapMode, ViewportOrg, Font, Align, Text, MoveTo, LineTo };
    Kind kind;
    int x = 0, y = 0;    // point, mapping mode (x) or alignment (x)
    QString text;        // Text only
    FontSpec font;       // Font; for Text the font selected when it was drawn
    unsigned align = 0;  // for Text: the alignment in force

    // One line such as: text 240 -160 "Bestellnummer"
    QString ToString() const;
};

class RecordingDrawContext : public DrawContext {
public:
    using Measure = std::function<QSize(const FontSpec&, const QString&)>;

    RecordingDrawContext();
    void SetMeasure(Measure measure) { m_measure = std::move(measure); }

    void SetMapMode(int mode) override;
    void SetViewportOrg(int x, int y) override;
    void SelectFont(const FontSpec& font) override;
    unsigned SetTextAlign(unsigned align) override;
    void TextOut(int x, int y, const QString& text) override;
    QSize GetTextExtent(const QString& text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    const std::vector<DrawOp>& Ops() const { return m_ops; }
    // Only the text operations, in order.
    std::vector<DrawOp> Texts() const;
    const FontSpec& CurrentFont() const { return m_font; }
    int MapMode() const { return m_mapMode; }
    // Every operation as ToString lines joined by "\n".
    QString Dump() const;
    void Clear() { m_ops.clear(); }

private:
    std::vector<DrawOp> m_ops;
    FontSpec m_font;
    unsigned m_align = TA_LEFT | TA_TOP;
    int m_mapMode = MM_TEXT;
    Measure m_measure;
};

}  // namespace plat
