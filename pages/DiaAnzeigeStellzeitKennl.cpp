/*
 * Turns the page's table of positions and step times into cumulative (time, position) points and
 * draws them in the dialog's graph frame. Fill has to run before the dialog appears, because
 * OnInitDialog and every showEvent rebuild the graph from the stored points; with no points the
 * frame is cleared. Fill chooses between one characteristic, which starts at 0 % and is extended
 * to 100 %, and separate characteristics running 100 to 0 to 100. The choice is kept in
 * m_bSeparate, and it picks the graph title.
 */
#include "pages/DiaAnzeigeStellzeitKennl.h"

#include <QShowEvent>
#include <algorithm>
#include <climits>

#include "controls/GraphFrame.h"
#include "pages/PageHost.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_ONE_CHARACTERISTIC = 10572;
constexpr unsigned IDS_SEPARATE_CHARACTERISTICS = 10573;
constexpr unsigned IDS_TIME_AXIS = 10574;
constexpr unsigned IDS_POSITION_AXIS = 10575;

// Saturates instead of wrapping when a running sum of times leaves 32 bits.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

CDiaAnzeigeStellzeitKennl::CDiaAnzeigeStellzeitKennl(QWidget* parent) : plat::CDialog(kTemplateId, parent) {}

CDiaAnzeigeStellzeitKennl::~CDiaAnzeigeStellzeitKennl() = default;

void CDiaAnzeigeStellzeitKennl::AddPoint(int64_t time, int position) {
    m_anTimes.push_back(Clamp32(time));
    m_anPositions.push_back(position);
}

void CDiaAnzeigeStellzeitKennl::Fill(std::span<const int> p, std::span<const int> t) {
    m_anTimes.clear();
    m_anPositions.clear();
    const size_t n = std::min(p.size(), t.size());
    // A first row of time 0 at position 100 marks the separate form; an empty table counts as one
    // characteristic.
    m_bSeparate = n > 0 && t[0] == 0 && p[0] == 100;
    // One characteristic starts at the origin, so a first row above 0 gets a point (0 s, 0 %) in
    // front: first row (30 %, 5 s) gives (0,0) then (5,30).
    if (!m_bSeparate && n > 0 && p[0] != 0) AddPoint(0, 0);
    int64_t running = 0;

    if (!m_bSeparate) {
        // Rows are taken while the position rises; the first that does not ends the table.
        for (size_t i = 0; i < n; ++i) {
            // From the second row on, a position not above the last point ends the table, so the
            // points rise strictly.
            if (i == 0 ? p[0] == 0 : p[i] <= m_anPositions.back()) break;
            running += t[i];
            AddPoint(running, p[i]);
        }
    } else {
        // Down from 100 to 0, then up to 100, then the table ends.
        enum { kFalling, kRising, kEnded } phase = kFalling;
        int previous = 0;
        for (size_t i = 0; i < n; ++i) {
            const int position = p[i];
            // A position above 100 adds no point and no time, but it still becomes the value the
            // next row is compared with.
            if (position > 100) {
                previous = position;
                continue;
            }
            if (phase == kEnded) break;
            // While falling, the first 0 switches to rising, and a later row not below the
            // previous one ends the table; the first row is not checked.
            if (phase == kFalling) {
                if (position == 0)
                    phase = kRising;
                else if (i != 0 && position >= previous)
                    break;
            } else if (position == 100) {
                phase = kEnded;
            } else if (position <= previous) {
                break;
            }
            previous = position;
            running += t[i];
            AddPoint(running, position);
        }
    }

    m_nTotalTime = Clamp32(running);
    // Separate characteristics keep the plain sum of their times as the total, and so does a
    // characteristic whose last time is 0.
    if (m_bSeparate || m_anTimes.empty() || m_anTimes.back() == 0) return;
    // One characteristic goes on to 100 % with the slope of its last segment.
    const size_t last = m_anTimes.size() - 1;
    const int64_t lastTime = m_anTimes[last];
    const int lastPosition = m_anPositions[last];
    int64_t total = lastTime;
    // With only the origin and one row, the line is extended through the origin: 30 % at 6 s gives
    // 6 * 100 / 30 = 20 s. Integer division truncates.
    if (m_anTimes.size() == 2) {
        total = lastPosition != 0 ? lastTime * 100 / lastPosition : 0;
    } else if (lastPosition != m_anPositions[last - 1]) {
        const int64_t previousTime = m_anTimes[last - 1];
        total = lastTime + (lastTime - previousTime) * (100 - lastPosition) / (lastPosition - m_anPositions[last - 1]);
    }
    m_nTotalTime = Clamp32(total);
    // The point is appended even when the last row is already at 100 %; it then repeats that row's
    // time.
    AddPoint(m_nTotalTime, 100);
}

std::optional<GraphDescription> CDiaAnzeigeStellzeitKennl::Graph() const {
    if (m_anTimes.empty()) return std::nullopt;
    GraphDescription d;
    d.charset = m_byCharSet;
    d.legendTitle.clear();
    d.grid = true;
    d.xScale = true;
    d.markers = true;
    d.title = plat::LoadResString(m_bSeparate ? IDS_SEPARATE_CHARACTERISTICS : IDS_ONE_CHARACTERISTIC);
    d.xAxisTitle = plat::LoadResString(IDS_TIME_AXIS);
    d.yAxisTitle = plat::LoadResString(IDS_POSITION_AXIS);
    // A total below 1 s gets a fixed 300 s axis. The x step is a tenth of the span, and decimals
    // appear only for spans under 101 s.
    const double span = m_nTotalTime < 1 ? 300.0 : double(m_nTotalTime);
    d.xMin = 0, d.xMax = span, d.yMin = 0, d.yMax = 100;
    d.xStep = span / 10, d.yStep = 10;
    d.xDecimals = span < 101;
    GraphSeriesDescription series;
    series.color = plat::RGB(0, 0, 255);
    for (size_t i = 0; i < m_anTimes.size(); ++i)
        series.points.push_back({double(m_anTimes[i]), double(m_anPositions[i])});
    d.series.push_back(std::move(series));
    return d;
}

bool CDiaAnzeigeStellzeitKennl::OnInitDialog() {
    const bool result = plat::CDialog::OnInitDialog();
    // The host's font charset is taken before the first ShowGraph so that the description carries
    // it.
    m_byCharSet = HostFontCharset();
    ShowGraph();
    return result;
}

void CDiaAnzeigeStellzeitKennl::showEvent(QShowEvent* event) {
    plat::CDialog::showEvent(event);
    // The graph is rebuilt on each show, so a Fill made while the dialog is hidden appears the
    // next time it is shown.
    ShowGraph();
}

void CDiaAnzeigeStellzeitKennl::ShowGraph() {
    auto* frame = GetDlgItemAs<GraphFrame>(int(IDC_GRAPH));
    if (!frame) return;
    if (auto graph = Graph())
        frame->SetGraph(std::move(*graph));
    else
        frame->Clear();
}
