// Curves read by job 15 from the simulated actuator reach the torque-curve page through the
// program's job hooks: order number, flange flag, curves present, both graphs drawn.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <QTemporaryDir>

#include "controls/GraphFrame.h"
#include "controls/OwnControls.h"
#include "model/TorqueCurveFile.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageKurvenaufnahmeRule.h"

namespace page_kurvenaufnahme_job_test {

namespace {

using P = CPageKurvenaufnahme;

class CurvePageLive : public pagekit::LiveTest {
protected:
    static void SetUpTestSuite() {
        testing_support::GuiApp();
        RegisterOwnControls();
    }
    void TearDown() override {
        pagekit::LiveTest::TearDown();
        g_TorqueCurves = m_savedCurves;
        g_TorqueCurveInfo = m_savedInfo;
        g_bCurvePresent = 0;
    }
    TorqueCurves m_savedCurves = g_TorqueCurves;
    TorqueCurveInfo m_savedInfo = g_TorqueCurveInfo;
    QTemporaryDir m_tmp;
};

}  // namespace

TEST_F(CurvePageLive, CurvesReadFromTheActuatorAppearOnThePage) {
    CPageKurvenaufnahme page;
    AddPage(kTabKurvenaufnahme, page);
    pagekit::SetFirmware("318000123");
    g_ComIO.SetCurveTempFile(m_tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    g_TorqueCurves = TorqueCurves{};
    g_bCurvePresent = 0;
    page.UpdatePage(1);
    ASSERT_TRUE(page.Frame(P::IDC_GRAPH_OPEN)->Fill().has_value()) << "grey before";

    // A set read from an advanced actuator: recording and reading are allowed when idle.
    const int readBefore = g_bReadFromActuator;
    g_bReadFromActuator = 1;
    g_VariantFlags.bAdvancedVariant = 1;
    ASSERT_TRUE(PageStartJob(15, 0));
    ASSERT_TRUE(RunUntil([] { return !g_bComBusy && !g_bJobActive; }));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(g_bCurvePresent, 1);
    EXPECT_EQ(page.GetOrderNumber(), QStringLiteral("8QA75305EE204AA1"));
    for (unsigned id : {P::IDC_GRAPH_OPEN, P::IDC_GRAPH_CLOSE}) {
        ASSERT_TRUE(page.Frame(id)->Graph().has_value()) << id;
        const GraphDescription& d = *page.Frame(id)->Graph();
        ASSERT_EQ(d.series.size(), 3u);
        EXPECT_EQ(d.series[0].points.size(), size_t(kTorqueCurveSamples));
    }
    // Chart 1 "Zu" of the simulator: 30 Nm at the start (a type-A actuator: factor 1).
    EXPECT_NEAR(page.Frame(P::IDC_GRAPH_CLOSE)->Graph()->series[0].points[0].y, 30.0, 1e-9);
    EXPECT_TRUE(page.GetDlgItem(P::IDC_SAVE)->isEnabled());
    // The job has ended: recording and reading follow their rule again, not the busy state
    // the job left them in while it drew the curves.
    EXPECT_TRUE(CanRecordTorqueCurve());
    for (unsigned id : {P::IDC_RECORD, P::IDC_READ}) EXPECT_TRUE(page.GetDlgItem(int(id))->isEnabled()) << id;
    // The simulator's opening torques are negative: the "Auf" chart shows their amounts.
    const GraphDescription& open = *page.Frame(P::IDC_GRAPH_OPEN)->Graph();
    EXPECT_GT(open.series[0].points[0].y, 0.0);
    pagekit::SaveScreenshot(page, QStringLiteral("page_kurvenaufnahme_job15"));
    g_bReadFromActuator = readBefore;
}

#endif

}  // namespace page_kurvenaufnahme_job_test
