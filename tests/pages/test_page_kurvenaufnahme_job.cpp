// Curves read by job 15 from the simulated actuator reach the torque-curve page through the
// program's job hooks: order number, flange flag, curves present, both graphs drawn.

#include "comm/test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QTemporaryDir>

#include "app/AppJobUi.h"
#include "controls/GraphFrame.h"
#include "controls/OwnControls.h"
#include "model/TorqueCurveFile.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageTable.h"
#include "platform/GuiTestApp.h"

namespace {

using P = CPageKurvenaufnahme;

class CurvePageJob : public livetest::DispatchTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        RegisterOwnControls();
        DispatchTest::SetUp();
        m_savedCurves = g_TorqueCurves;
        m_savedInfo = g_TorqueCurveInfo;
        // The program's hooks instead of the counting recorder.
        RegisterLiveJobs(dispatcher, *doc, &m_ui);
        ASSERT_TRUE(m_page.Create(&m_host, doc.get()));
        SetPage(kTabKurvenaufnahme, &m_page);
    }
    void TearDown() override {
        ClearPages();
        g_TorqueCurves = m_savedCurves;
        g_TorqueCurveInfo = m_savedInfo;
        g_bCurvePresent = 0;
        DispatchTest::TearDown();
    }

    AppJobUi m_ui{[]() -> CMainFrame* { return nullptr; }, [](int) {}};
    QWidget m_host;
    CPageKurvenaufnahme m_page;
    TorqueCurves m_savedCurves;
    TorqueCurveInfo m_savedInfo;
    QTemporaryDir m_tmp;
};

}  // namespace

TEST_F(CurvePageJob, CurvesReadFromTheActuatorAppearOnThePage) {
    for (int i = 0; i < 10; ++i) g_ParameterSet.szFirmwareVersion[i] = u"318000123"[i];
    g_ComIO.SetCurveTempFile(m_tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    g_TorqueCurves = TorqueCurves{};
    g_bCurvePresent = 0;
    m_page.UpdatePage(1);
    ASSERT_TRUE(m_page.Frame(P::IDC_GRAPH_OPEN)->Fill().has_value()) << "grey before";

    ASSERT_TRUE(Run(15));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(g_bCurvePresent, 1);
    EXPECT_EQ(m_page.GetOrderNumber(), QStringLiteral("8QA75305EC204AA1"));
    for (unsigned id : {P::IDC_GRAPH_OPEN, P::IDC_GRAPH_CLOSE}) {
        ASSERT_TRUE(m_page.Frame(id)->Graph().has_value()) << id;
        const GraphDescription& d = *m_page.Frame(id)->Graph();
        ASSERT_EQ(d.series.size(), 3u);
        EXPECT_EQ(d.series[0].points.size(), size_t(kTorqueCurveSamples));
    }
    // Chart 1 "Zu" of the simulator: 30 Nm at the start (a type-A actuator: factor 1).
    EXPECT_NEAR(m_page.Frame(P::IDC_GRAPH_CLOSE)->Graph()->series[0].points[0].y, 30.0, 1e-9);
    EXPECT_TRUE(m_page.GetDlgItem(P::IDC_SAVE)->isEnabled());
}

#endif
