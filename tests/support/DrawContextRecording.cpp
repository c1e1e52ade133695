/*
 * Records each drawing call of RecordingDrawContext as a DrawOp and also forwards it to m_target
 * when one is set, so tests can inspect what was drawn. The setters keep the current font,
 * alignment, pen, brush and text colour, and later Text, LineTo and Rectangle ops copy that state
 * into their record. Measurements come from the target when present, otherwise from a fixed
 * estimate based on font height, and record no op. Query helpers filter the ops by kind, rebuild
 * line segments from MoveTo/LineTo runs, or dump every op as one text line.
 */
#include "support/DrawContextRecording.h"

#include <QStringList>
#include <cstdlib>
#include <utility>

namespace plat {

// One line per op; each kind prints only the fields it sets.
QString DrawOp::ToString() const {
    switch (kind) {
        case Kind::MapMode:
            return QStringLiteral("mapmode %1").arg(x);
        case Kind::ViewportOrg:
            return QStringLiteral("origin %1 %2").arg(x).arg(y);
        case Kind::Font:
            // The italic and underline words follow the weight directly, as in "700 italic", and
            // the escapement appears only when it is nonzero.
            return QStringLiteral("font %1 %2 %3%4%5 cs%6%7")
                .arg(font.face)
                .arg(font.height)
                .arg(font.weight)
                .arg(font.italic ? " italic" : "")
                .arg(font.underline ? " underline" : "")
                .arg(font.charset)
                .arg(font.escapement ? QStringLiteral(" esc%1").arg(font.escapement) : QString());
        case Kind::Align:
            return QStringLiteral("align %1").arg(x);
        case Kind::Text:
            // Only the TA_RIGHT bit of the recorded alignment is shown.
            return QStringLiteral("text %1 %2%3 \"%4\"").arg(x).arg(y).arg(align & TA_RIGHT ? " right" : "").arg(text);
        case Kind::MoveTo:
            return QStringLiteral("moveto %1 %2").arg(x).arg(y);
        case Kind::LineTo:
            return QStringLiteral("lineto %1 %2").arg(x).arg(y);
        case Kind::Pen:
            // Colours print as six zero-padded hex digits, so 0xFF becomes "#0000ff".
            return QStringLiteral("pen %1 #%2").arg(pen.width).arg(pen.color, 6, 16, QLatin1Char('0'));
        case Kind::Brush:
            return QStringLiteral("brush #%1").arg(color, 6, 16, QLatin1Char('0'));
        case Kind::TextColor:
            return QStringLiteral("textcolor #%1").arg(color, 6, 16, QLatin1Char('0'));
        case Kind::Rectangle:
            return QStringLiteral("rectangle %1 %2 %3 %4").arg(x).arg(y).arg(x2).arg(y2);
        case Kind::Arc:
            return QStringLiteral("arc %1 %2 %3 %4 %5 %6 %7 %8")
                .arg(x)
                .arg(y)
                .arg(x2)
                .arg(y2)
                .arg(xs)
                .arg(ys)
                .arg(xe)
                .arg(ye);
    }
    // Reached only for a kind outside the switch.
    return {};
}

RecordingDrawContext::RecordingDrawContext()
    : m_measure([](const FontSpec& font, const QString& text) {
          const int h = std::abs(font.height);
          // Estimate without a target: width = characters × |height| × 2 / 5 with integer
          // division. For example, 5 characters at height -20 give 40 × 20.
          return QSize(int(text.size()) * h * 2 / 5, h);
      }) {}

void RecordingDrawContext::SetMapMode(int mode) {
    if (m_target) m_target->SetMapMode(mode);
    // The map mode is stored after forwarding, and each call then appends its op.
    m_mapMode = mode;
    m_ops.push_back({DrawOp::Kind::MapMode, mode, 0, {}, {}, 0});
}

void RecordingDrawContext::SetViewportOrg(int x, int y) {
    if (m_target) m_target->SetViewportOrg(x, y);
    m_ops.push_back({DrawOp::Kind::ViewportOrg, x, y, {}, {}, 0});
}

void RecordingDrawContext::SelectFont(const FontSpec& font) {
    if (m_target) m_target->SelectFont(font);
    m_font = font;
    m_ops.push_back({DrawOp::Kind::Font, 0, 0, {}, font, 0});
}

unsigned RecordingDrawContext::SetTextAlign(unsigned align) {
    if (m_target) m_target->SetTextAlign(align);
    const unsigned previous = m_align;
    m_align = align;
    m_ops.push_back({DrawOp::Kind::Align, int(align), 0, {}, {}, 0});
    // Returns the previous alignment, so callers can restore it.
    return previous;
}

void RecordingDrawContext::TextOut(int x, int y, const QString& text) {
    if (m_target) m_target->TextOut(x, y, text);
    // The text op copies the font, alignment and text colour in force at the call.
    DrawOp op{DrawOp::Kind::Text, x, y, text, m_font, m_align};
    op.color = m_textColor;
    m_ops.push_back(op);
}

QSize RecordingDrawContext::GetTextExtent(const QString& text) {
    // Measuring records no op.
    return m_target ? m_target->GetTextExtent(text) : m_measure(m_font, text);
}

void RecordingDrawContext::MoveTo(int x, int y) {
    if (m_target) m_target->MoveTo(x, y);
    m_ops.push_back({DrawOp::Kind::MoveTo, x, y, {}, {}, 0});
}
void RecordingDrawContext::LineTo(int x, int y) {
    if (m_target) m_target->LineTo(x, y);
    DrawOp op{DrawOp::Kind::LineTo, x, y, {}, {}, 0};
    // LineTo keeps the current pen, so Segments can report it.
    op.pen = m_pen;
    m_ops.push_back(op);
}

PenSpec RecordingDrawContext::SelectPen(const PenSpec& pen) {
    if (m_target) m_target->SelectPen(pen);
    DrawOp op{DrawOp::Kind::Pen, 0, 0, {}, {}, 0};
    op.pen = pen;
    m_ops.push_back(op);
    // Stores the new pen and returns the one it replaces.
    return std::exchange(m_pen, pen);
}

COLORREF RecordingDrawContext::SelectBrush(COLORREF color) {
    if (m_target) m_target->SelectBrush(color);
    RecordColor(DrawOp::Kind::Brush, color);
    return std::exchange(m_brush, color);
}

COLORREF RecordingDrawContext::SetTextColor(COLORREF color) {
    if (m_target) m_target->SetTextColor(color);
    RecordColor(DrawOp::Kind::TextColor, color);
    return std::exchange(m_textColor, color);
}

// Shared by SelectBrush and SetTextColor; the colour is stored in op.color.
void RecordingDrawContext::RecordColor(DrawOp::Kind kind, COLORREF color) {
    DrawOp op{kind, 0, 0, {}, {}, 0};
    op.color = color;
    m_ops.push_back(op);
}

TextMetric RecordingDrawContext::GetTextMetrics() {
    if (m_target) return m_target->GetTextMetrics();
    // Without a target, the metrics come from the height and width of a measured "x".
    const QSize x = m_measure(m_font, QStringLiteral("x"));
    return {x.height(), x.width()};
}

void RecordingDrawContext::Rectangle(int left, int top, int right, int bottom) {
    if (m_target) m_target->Rectangle(left, top, right, bottom);
    DrawOp op{DrawOp::Kind::Rectangle, left, top, {}, {}, 0};
    op.x2 = right;
    op.y2 = bottom;
    op.pen = m_pen;
    // The rectangle records the current brush as its fill colour.
    op.color = m_brush;
    m_ops.push_back(op);
}

void RecordingDrawContext::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    if (m_target) m_target->Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    DrawOp op{DrawOp::Kind::Arc, left, top, {}, {}, 0};
    op.x2 = right;
    op.y2 = bottom;
    op.xs = xStart;
    op.ys = yStart;
    op.xe = xEnd;
    op.ye = yEnd;
    op.pen = m_pen;
    m_ops.push_back(op);
}

std::vector<DrawOp> RecordingDrawContext::Texts() const {
    return OpsOf(DrawOp::Kind::Text);
}

std::vector<DrawOp> RecordingDrawContext::OpsOf(DrawOp::Kind kind) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : m_ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

// The current point starts at 0,0 and moves only on MoveTo and LineTo. So "LineTo 10 0" then
// "LineTo 10 5" give (0,0)-(10,0) and (10,0)-(10,5).
std::vector<RecordingDrawContext::Segment> RecordingDrawContext::Segments() const {
    std::vector<Segment> out;
    int x = 0, y = 0;
    for (const DrawOp& op : m_ops) {
        if (op.kind == DrawOp::Kind::MoveTo) {
            x = op.x;
            y = op.y;
        } else if (op.kind == DrawOp::Kind::LineTo) {
            out.push_back({x, y, op.x, op.y, op.pen});
            x = op.x;
            y = op.y;
        }
    }
    return out;
}

QString RecordingDrawContext::Dump() const {
    QStringList lines;
    for (const DrawOp& op : m_ops) lines << op.ToString();
    // The lines are joined by newlines, with none at the end.
    return lines.join(u'\n');
}

}  // namespace plat
