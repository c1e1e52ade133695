#pragma once
// The drawing area of a graph in a dialog template ("GraphFrame", extending QFrame): it paints
// the graph it has been given over its whole area at every paint, or a plain fill, or (with
// neither) nothing. Its owner sets what it shows and asks for a repaint; the widget's own
// double buffering takes the place of an off-screen surface.

#include <QFrame>
#include <optional>

#include "controls/GraphDescription.h"

class GraphFrame : public QFrame {
    Q_OBJECT
public:
    explicit GraphFrame(QWidget* parent = nullptr);
    ~GraphFrame() override;

    // Shows this graph from the next paint on.
    void SetGraph(GraphDescription description);
    // Shows an even fill instead of a graph.
    void SetFill(plat::COLORREF color);
    // Shows nothing (the frame stays blank).
    void Clear();

    const std::optional<GraphDescription>& Graph() const { return m_graph; }
    const std::optional<plat::COLORREF>& Fill() const { return m_fill; }

    static void Register();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<GraphDescription> m_graph;
    std::optional<plat::COLORREF> m_fill;
};
