/*
 * A frame widget that holds at most one of a graph description or a fill colour. Each setter
 * clears the other and schedules a repaint. paintEvent draws the frame itself first, then the fill
 * or the graph over the whole widget.
 */
#include "controls/GraphFrame.h"

#include <QPainter>

#include "platform/DialogTemplate.h"
#include "platform/DrawContextQt.h"

GraphFrame::GraphFrame(QWidget* parent) : QFrame(parent) {}
GraphFrame::~GraphFrame() = default;

void GraphFrame::SetGraph(GraphDescription description) {
    m_graph = std::move(description);
    m_fill.reset();
    update();
}

void GraphFrame::SetFill(plat::COLORREF color) {
    m_fill = color;
    m_graph.reset();
    update();
}

void GraphFrame::Clear() {
    m_graph.reset();
    m_fill.reset();
    update();
}

void GraphFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!m_graph && !m_fill) return;
    QPainter painter(this);
    if (m_fill) {
        painter.fillRect(rect(), plat::QtDrawContext::ToQColor(*m_fill));
        return;
    }
    plat::QtDrawContext dc(painter);
    // The graph is rebuilt from the description at the widget's current size on every paint.
    DrawGraph(*m_graph, dc, size());
}

void GraphFrame::Register() {
    plat::RegisterControlClass(QStringLiteral("GraphFrame"),
                               [](QWidget* parent) -> QWidget* { return new GraphFrame(parent); });
}
