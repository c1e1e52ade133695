/*
 * Keeps every drawing call as a DrawOp appended to m_ops in call order, while SelectFont,
 * SetTextAlign and SetMapMode also update the current state. TextOut copies the font and alignment
 * in force at that moment, so a test can check each text without replaying the list. Text is
 * measured by a replaceable function instead of a real font, and Dump renders the list one
 * operation per line for comparison.
 */
#include "platform/DrawContextRecording.h"

#include <QStringList>
#include <cstdlib>

namespace plat {

QString DrawOp::ToString() const {
    switch (kind) {
        case Kind::MapMode:
            return QStringLiteral("mapmode %1").arg(x);
        case Kind::ViewportOrg:
            return QStringLiteral("origin %1 %2").arg(x).arg(y);
        case Kind::Font:
            return QStringLiteral("font %1 %2 %3%4%5 cs%6")
                .arg(font.face)
                .arg(font.height)
                .arg(font.weight)
                .arg(font.italic ? " italic" : "")
                .arg(font.underline ? " underline" : "")
                .arg(font.charset);
        case Kind::Align:
            return QStringLiteral("align %1").arg(x);
        case Kind::Text:
            // Of the alignment, only the TA_RIGHT bit appears in the line; the other alignment
            // bits leave no trace.
            return QStringLiteral("text %1 %2%3 \"%4\"").arg(x).arg(y).arg(align & TA_RIGHT ? " right" : "").arg(text);
        case Kind::MoveTo:
            return QStringLiteral("moveto %1 %2").arg(x).arg(y);
        case Kind::LineTo:
            return QStringLiteral("lineto %1 %2").arg(x).arg(y);
    }
    // This is reached only for a value outside the enumerators, since the switch covers all seven
    // kinds.
    return {};
}

RecordingDrawContext::RecordingDrawContext()
    : m_measure([](const FontSpec& font, const QString& text) {
          const int h = std::abs(font.height);
          // The whole product is divided once, so rounding happens per string and not per
          // character. Three characters at height 12 give 72 / 5 = 14, not 3 * 4.
          return QSize(int(text.size()) * h * 2 / 5, h);
      }) {}

void RecordingDrawContext::SetMapMode(int mode) {
    m_mapMode = mode;
    // The mode is also stored so that MapMode() can report it; the viewport origin, by contrast,
    // is only recorded.
    m_ops.push_back({DrawOp::Kind::MapMode, mode, 0, {}, {}, 0});
}

void RecordingDrawContext::SetViewportOrg(int x, int y) {
    m_ops.push_back({DrawOp::Kind::ViewportOrg, x, y, {}, {}, 0});
}

void RecordingDrawContext::SelectFont(const FontSpec& font) {
    m_font = font;
    m_ops.push_back({DrawOp::Kind::Font, 0, 0, {}, font, 0});
}

unsigned RecordingDrawContext::SetTextAlign(unsigned align) {
    const unsigned previous = m_align;
    m_align = align;
    m_ops.push_back({DrawOp::Kind::Align, int(align), 0, {}, {}, 0});
    return previous;
}

void RecordingDrawContext::TextOut(int x, int y, const QString& text) {
    // The font and alignment are copied into the op, so later selections don't change what was
    // recorded.
    m_ops.push_back({DrawOp::Kind::Text, x, y, text, m_font, m_align});
}

QSize RecordingDrawContext::GetTextExtent(const QString& text) {
    // Measuring records nothing, since it is not a drawing operation.
    return m_measure(m_font, text);
}

void RecordingDrawContext::MoveTo(int x, int y) {
    m_ops.push_back({DrawOp::Kind::MoveTo, x, y, {}, {}, 0});
}
void RecordingDrawContext::LineTo(int x, int y) {
    m_ops.push_back({DrawOp::Kind::LineTo, x, y, {}, {}, 0});
}

std::vector<DrawOp> RecordingDrawContext::Texts() const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : m_ops)
        if (op.kind == DrawOp::Kind::Text) out.push_back(op);
    return out;
}

QString RecordingDrawContext::Dump() const {
    QStringList lines;
    for (const DrawOp& op : m_ops) lines << op.ToString();
    return lines.join(u'\n');
}

}  // namespace plat
