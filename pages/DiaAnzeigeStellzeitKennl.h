#pragma once
// "Anzeige der Weg-Stellzeitkennlinie" (template 300): the travel-dependent positioning-time
// characteristic of the software-functions page as a line graph, cumulative time in s over
// position in % AUF. Built on the stack, filled from the page's table, run modally.
//
// Cumulative times are kept in 32 bits: ten rows of up to 60000 s add up past 16 bits.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "controls/GraphDescription.h"
#include "platform/Dialog.h"

class CDiaAnzeigeStellzeitKennl : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 300;
    enum : unsigned { IDC_GRAPH = 1516 };

    explicit CDiaAnzeigeStellzeitKennl(QWidget* parent = nullptr);
    ~CDiaAnzeigeStellzeitKennl() override;

    // Builds the points from the table's rows (positions in % AUF, times in s); rows beyond
    // the shorter of the two are ignored.
    void Fill(std::span<const int> positions, std::span<const int> times);

    int IsSeparate() const { return m_bSeparate; }
    int32_t TotalTime() const { return m_nTotalTime; }
    const std::vector<int32_t>& Times() const { return m_anTimes; }
    const std::vector<int>& Positions() const { return m_anPositions; }

    // The graph as drawn; none while there is no point (the frame stays blank).
    std::optional<GraphDescription> Graph() const;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowGraph();
    void AddPoint(int64_t time, int position);

    int m_bSeparate = 0;
    uint8_t m_byCharSet = 0;
    int32_t m_nTotalTime = 0;
    std::vector<int32_t> m_anTimes;
    std::vector<int> m_anPositions;
};
