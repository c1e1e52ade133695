// The torque-curve page (tab 8): the scale factor and y axis of the curves, the graphs it
// builds (and the curves it must leave alone), the rule of its recording buttons, loading and
// storing, and its pictures.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PageTestKit.h"
#include "controls/ControlsTestSupport.h"
#include "controls/GraphFrame.h"
#include "controls/GraphPictureCheck.h"
#include "controls/OwnControls.h"
#include "jobs/JobDispatcher.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/DiaAnzeigeStellzeitKennl.h"
#include "pages/PageHost.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageKurvenaufnahmeRule.h"
#include "pages/PageTable.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace page_kurvenaufnahme_test {

namespace {

using P = CPageKurvenaufnahme;

// Writes through `StoreFixedText` with the field's full size, so an order number of any length is
// fitted into the fixed buffer.
void SetOrder(const QString& order) {
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), order);
}
// An order number of type letter `type` with the 5th and 6th characters given.
QString Order(char type, char fifth, char sixth) {
    // The type letter is the third character and `fifth`/`sixth` the fifth and sixth. The tail
    // brings the result to 15 characters, e.g. `Order('A','3','0')` is "8QA7305EB204AB1".
    return QStringLiteral("8Q") + QChar(type) + QChar('7') + QChar(fifth) + QChar(sixth) + QStringLiteral("5EB204AB1");
    QStringLiteral("5EB204AB1");
}

// The firmware field is a fixed text, so the version is stored as digits. The rule test below
// reads "305123456" as firmware 3.05.
void SetFirmware(const char* firmware) {
    StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                   QString::fromLatin1(firmware));
}

// Three distinct curves, each direction of travel from 0 to 100 % (travel starting slightly
// negative, as recordings do), torque up to 380 units for curve 1.
void FillCurves() {
    // Arrays 0..5 hold the "Auf" direction and 6..11 the "Zu" direction: curve k puts its travel
    // in the even array and its torque in the odd one after it. The page test at 587 reads them
    // that way.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < kTorqueCurveSamples; ++i) {
            // i = 0 gives -2 and the last sample gives -2 + 102 = 100, so only the first few
            // samples are negative.
            const double travel = -2.0 + i * 102.0 / (kTorqueCurveSamples - 1);
            const double shape = std::sin(i / 17.0 + k) * 30;
            g_TorqueCurves.adCurve[size_t(2 * k)][size_t(i)] = travel;
            // The spike of 80 at i = 50 on curve 1 sets the largest sample: sin(50/17) is about
            // 0.198, giving 300 + 5.9 + 80 ≈ 386, which the axis tests turn into step 100 and
            // maximum 500. This needs more than 50 samples.
            g_TorqueCurves.adCurve[size_t(2 * k + 1)][size_t(i)] = 300 - 60 * k + shape + (i == 50 && k == 0 ? 80 : 0);
            g_TorqueCurves.adCurve[size_t(6 + 2 * k)][size_t(i)] = travel;
            // Closing torques stay at or below 230, so the "Auf" curves alone decide the shared
            // axis.
            g_TorqueCurves.adCurve[size_t(7 + 2 * k)][size_t(i)] = 200 - 50 * k - shape;
        }
    }
}

// Everything the page reads, saved and restored around each test.
struct GlobalsSnapshot {
    // The copies are taken when the snapshot is built. A test or fixture must construct it before
    // changing anything, so that `Restore` brings back the state from before the test.
    ParameterSet set = g_ParameterSet;
    VariantFlags flags = g_VariantFlags;
    TorqueCurves curves = g_TorqueCurves;
    TorqueCurveInfo info = g_TorqueCurveInfo;
    int curvePresent = g_bCurvePresent, interfaceType = g_nInterfaceType, read = g_bReadFromActuator;
    int busy = g_bComBusy, active = g_bJobActive, cyclic = g_bCyclicUpdate;
    void Restore() const {
        g_ParameterSet = set;
        g_VariantFlags = flags;
        g_TorqueCurves = curves;
        g_TorqueCurveInfo = info;
        g_bCurvePresent = curvePresent;
        g_nInterfaceType = interfaceType;
        g_bReadFromActuator = read;
        g_bComBusy = busy;
        g_bJobActive = active;
        g_bCyclicUpdate = cyclic;
    }
};

// A set read from an advanced rotary actuator over the wired port, curve-capable firmware.
void RecordableState() {
    // Every condition `CanRecordTorqueCurve` asks for is set to its passing value here; the rule
    // test then changes exactly one per case.
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    SetOrder(QStringLiteral("8QA73015EB204AB1"));
    // Firmware 2.50 lies inside the window from just above 2.00 to just below 3.00 that the rule
    // test shows as recordable.
    SetFirmware("250123456");
    g_VariantFlags.bAdvancedVariant = 1;
    g_VariantFlags.bRotary = 1;
    g_bReadFromActuator = 1;
    g_nInterfaceType = 4;
    g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
}

class PageKurvenaufnahmeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page's template contains custom controls such as `GraphFrame`, so they are
        // registered before `Create` loads it.
        RegisterOwnControls();
        RecordableState();
        g_TorqueCurves = TorqueCurves{};
        g_TorqueCurveInfo = TorqueCurveInfo{};
        g_bCurvePresent = 0;
        m_host.resize(660, 500);
        // Creating the page without a document is enough, since the page reads the globals.
        ASSERT_TRUE(m_page.Create(&m_host, nullptr));
        m_page.setGeometry(0, 0, 640, 484);
        m_page.show();
        m_host.show();
    }
    // `m_saved` is constructed with the fixture, before `SetUp` changes the globals, so this
    // restores what was there before the test.
    void TearDown() override { m_saved.Restore(); }

    void ShowCurves(const QString& order) {
        FillCurves();
        g_TorqueCurveInfo.strOrderNumber = order;
        // A flange value of 1 makes the page show "ja" in `IDC_FLANGE`; the default 0 gives
        // "nein".
        g_TorqueCurveInfo.bTorqueFlange = 1;
        g_bCurvePresent = 1;
        m_page.TakeCurves(g_TorqueCurveInfo);
    }
    GraphFrame* Frame(unsigned id) const { return m_page.Frame(id); }
    void Check(unsigned id, bool on) {
        auto* box = m_page.GetDlgItemAs<QAbstractButton>(int(id));
        // Clicking only when the state differs makes the call idempotent. It also runs the page's
        // click handling, as a user click would; `setChecked` would not emit the click.
        if (box->isChecked() != on) box->click();
    }

    QApplication* m_app = testing_support::GuiApp();  // before the first widget member
    GlobalsSnapshot m_saved;
    plat::MessageRecorder m_boxes;
    CParDoc m_doc;
    // Declared before `m_page`, so the page, which is created as its child, is destroyed first.
    QWidget m_host;
    CPageKurvenaufnahme m_page;
};

}  // namespace

TEST(TorqueCurveScale, FactorsByTypeSizeAndSet) {
    testing_support::GuiApp();
    const GlobalsSnapshot saved;
    RecordableState();
    struct Case {
        const char* name;
        QString curveOrder;
        int quotient;
        bool kN;
    } cases[] = {
        {"type A", Order('A', '3', '0'), 1, false},
        {"type B size 3", Order('B', '0', '3'), 312, true},  // 25000 / 80
        {"type B size 1", Order('B', '0', '1'), 385, true},  // 7700 / 20
        {"type B unknown size", Order('B', '0', '9'), 1, true},
        {"type C first table", Order('C', '5', '2'), 17, false},     // 700 / 40
        {"type C second table", Order('C', '1', '3'), 16, false},    // 500 / 30
        {"type C second table 6", Order('C', '0', '6'), 19, false},  // 4778 / 250
        {"type C first table 4", Order('C', '9', '4'), 19, false},   // 3400 / 175
    };
    for (const Case& c : cases) {
        // The quotient is the dividend divided by the size's divisor in integer arithmetic: 25000
        // / 80 = 312.5 gives 312. For kN types the factor is that quotient / 1000, i.e. 0.312;
        // otherwise the factor is the quotient itself.
        const TorqueCurveScale s = ComputeTorqueCurveScale(c.curveOrder, true);
        EXPECT_EQ(s.nQuotient, c.quotient) << c.name;
        EXPECT_EQ(s.bKN, c.kN ? 1 : 0) << c.name;
        EXPECT_DOUBLE_EQ(s.factor, c.kN ? c.quotient / 1000.0 : c.quotient) << c.name;
    }
    // No curve: 1.
    EXPECT_EQ(ComputeTorqueCurveScale(Order('B', '0', '3'), false).factor, 1.0);

    // The set's own curves: the type from the variant flags, the dividend its nominal value.
    SetOrder(Order('B', '0', '3'));
    g_VariantFlags.bRotary = 0;
    g_VariantFlags.bLinear = 1;
    g_VariantFlags.nNominalTorque = 30000;
    // The set's order number now matches the curve's, so the type comes from the flags (linear)
    // and the dividend from `nNominalTorque`: 30000 / 80 = 375, in kN.
    TorqueCurveScale own = ComputeTorqueCurveScale(Order('B', '0', '3'), true);
    EXPECT_EQ(own.nQuotient, 375);
    EXPECT_EQ(own.bKN, 1);
    saved.Restore();
}

// Part-turn curves: the column comes from the control-type digit (5th character) of the order
// number for the set's own curves as for foreign ones; the own curves take the set's nominal
// value as the dividend. The size-0 product marker plays no part.
TEST(TorqueCurveScale, PartTurnColumnFromTheControlTypeDigitForOwnAndForeignCurves) {
    testing_support::GuiApp();
    const GlobalsSnapshot saved;
    RecordableState();
    struct Case {
        const char* order;
        int nominal;       // the set's nominal value (own curves)
        int own, foreign;  // quotients
    } cases[] = {
        {"8QC7520", 700, 17, 17},   // first column '2': 700 / 40
        {"8QC7500", 180, 9, 9},     // first column '0': 180 / 20
        {"8QC7530", 1500, 18, 18},  // first column '3': 1500 / 80
        {"8QC7340", 3400, 19, 19},  // first column '4': 3400 / 175
        {"8QC7013", 500, 16, 16},   // second column ('0') '3': 500 / 30
        {"8QC7160", 4778, 19, 19},  // second column ('1') '6': 4778 / 250
        {"8QC7120", 700, 1, 1},     // the second column has no '2'
        {"8QC7544", 6800, 38, 19},  // own curves: the set's nominal value, 6800 / 175
    };
    for (const Case& c : cases) {
        // The first 9 characters of the tail bring each seven-character prefix to 16 characters.
        const QString order = QString::fromLatin1(c.order) + QStringLiteral("15EB004AB1").left(16 - 7);
        // Both values of the size-0 marker must give the same quotient.
        for (int size0 : {0, 1}) {
            SetOrder(order);
            g_VariantFlags.bRotary = g_VariantFlags.bLinear = 0;
            g_VariantFlags.bPartTurn = 1;
            g_VariantFlags.nNominalTorque = c.nominal;
            g_VariantFlags.bPartTurnSize0 = size0;
            EXPECT_EQ(ComputeTorqueCurveScale(order, true).nQuotient, c.own) << c.order << " own, size0 " << size0;
            // The same order number on curves of another set: the table's dividend.
            SetOrder(QStringLiteral("8QA73015EB204AB1"));
            EXPECT_EQ(ComputeTorqueCurveScale(order, true).nQuotient, c.foreign) << c.order << " foreign";
        }
    }
    saved.Restore();
}

TEST(TorqueCurveScale, AxisStepsAndMaximum) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double largest;
        double step, max;
    } cases[] = {
        {380, 100, 500},           // g 475, h 95
        {0, 1, 1},                 // nothing to show: 0..1
        {4, 1, 6},                 // g 5, h 1: the first entry fits
        {100, 25, 150},            // h 25 exactly
        {7, 1, 9},                 // h 1.75: a tie takes the smaller step
        {1e9, 10000, 1250010000},  // past the table: capped at 10000
        {std::nan(""), 1, 1},
        {inf, 10000, (int(2147483647 * 1.25 / 10000) + 1) * 10000.0},
    };
    for (const auto& c : cases) {
        const TorqueCurveAxis a = ComputeTorqueCurveAxis(c.largest);
        EXPECT_EQ(a.step, c.step) << c.largest;
        EXPECT_EQ(a.max, c.max) << c.largest;
    }
}

TEST(TorqueCurveRule, OneRuleForTheButtonsAndTheCommands) {
    testing_support::GuiApp();
    const GlobalsSnapshot saved;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool enabled;
    } cases[] = {
        {"recordable", [] {}, true},
        {"firmware 3.05", [] { SetFirmware("305123456"); }, false},
        {"firmware 2.00", [] { SetFirmware("200000000"); }, false},
        {"just above 2.00", [] { SetFirmware("200000001"); }, true},
        {"just below 3.00", [] { SetFirmware("299999999"); }, true},
        {"firmware 3.00", [] { SetFirmware("300000000"); }, false},
        {"firmware 3.12", [] { SetFirmware("312000000"); }, false},
        {"just above 3.12", [] { SetFirmware("312000001"); }, true},
        {"Bluetooth below 3.18", [] { g_nInterfaceType = 3; }, false},
        {"Bluetooth serial port from 3.18", [] { SetFirmware("318000000"), g_nInterfaceType = 3; }, true},
        // No standing link here: a Bluetooth type alone (a failed connect) carries nothing.
        {"Bluetooth type from 3.18, not connected", [] { SetFirmware("318000000"), g_nInterfaceType = 1; }, false},
        {"no link from 3.18", [] { SetFirmware("318000000"), g_nInterfaceType = 0; }, false},
        {"basic variant", [] { g_VariantFlags.bAdvancedVariant = 0; }, false},
        {"type G", [] { SetOrder(QStringLiteral("8QG73015EB204AB1")); }, false},
        {"type Q", [] { SetOrder(QStringLiteral("8QQ73015EB204AB1")); }, false},
        {"not read from the actuator", [] { g_bReadFromActuator = 0; }, false},
        {"a step runs", [] { g_bComBusy = 1; }, false},
        {"a job is active", [] { g_bJobActive = 1; }, false},
        {"cyclic update", [] { g_bCyclicUpdate = 1; }, false},
    };
    // One page serves all cases: `RecordableState` resets the globals before each change, and
    // `UpdatePage(1)` refreshes the buttons from the same rule the free function applies.
    QWidget host;
    CPageKurvenaufnahme page;
    ASSERT_TRUE(page.Create(&host, nullptr));
    for (const Case& c : cases) {
        RecordableState();
        c.change();
        EXPECT_EQ(CanRecordTorqueCurve(), c.enabled) << c.name;
        page.UpdatePage(1);
        EXPECT_EQ(page.GetDlgItem(P::IDC_RECORD)->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(page.GetDlgItem(P::IDC_READ)->isEnabled(), c.enabled) << c.name;
    }
    // Saving depends only on a curve being present, and opening is never blocked by the rule.
    for (int present : {0, 1}) {
        g_bCurvePresent = present;
        page.UpdatePage(1);
        EXPECT_EQ(page.GetDlgItem(P::IDC_SAVE)->isEnabled(), present == 1);
        EXPECT_EQ(CanSaveTorqueCurve(), present == 1);
        EXPECT_TRUE(page.GetDlgItem(P::IDC_OPEN)->isEnabled());
    }
    saved.Restore();
}

TEST_F(PageKurvenaufnahmeTest, WithoutCurvesBothAreasAreGrey) {
    m_page.UpdatePage(1);
    for (unsigned id : {P::IDC_GRAPH_OPEN, P::IDC_GRAPH_CLOSE}) {
        ASSERT_TRUE(Frame(id)->Fill().has_value());
        EXPECT_EQ(*Frame(id)->Fill(), P::kNoCurveFill);
    }
    pagekit::SaveScreenshot(m_page, QStringLiteral("page_kurvenaufnahme_empty"));
    const QImage picture = controls_test::Grab(*Frame(P::IDC_GRAPH_OPEN));
    // Every pixel of the grabbed frame must be the grey fill, so no axis, text or border is drawn
    // without curves.
    EXPECT_EQ(controls_test::CountPixels(picture, QColor(192, 192, 192)), picture.width() * picture.height());
    EXPECT_EQ(m_page.GetDlgItemText(P::IDC_FLANGE), QString("nein"));
    EXPECT_FALSE(m_page.GetDlgItem(P::IDC_DIFFERENCE)->isVisible());
}

TEST_F(PageKurvenaufnahmeTest, ThreeCurvesInBothDirections) {
    ShowCurves(QStringLiteral("8QA73015EB204AB1"));
    EXPECT_EQ(m_page.GetOrderNumber(), QString("8QA73015EB204AB1"));
    EXPECT_EQ(m_page.GetDlgItemText(P::IDC_FLANGE), QString("ja"));
    struct Expect {
        unsigned id;
        const char* title;
        int travelArray, torqueArray;
    } graphs[] = {{P::IDC_GRAPH_OPEN, "Richtung Auf     ====>", 0, 1},
                  {P::IDC_GRAPH_CLOSE, "<====    Richtung Zu", 6, 7}};
    pagekit::SaveScreenshot(m_page, QStringLiteral("page_kurvenaufnahme_curves"));
    const QImage picture = controls_test::Grab(m_page);
    for (const Expect& e : graphs) {
        ASSERT_TRUE(Frame(e.id)->Graph().has_value());
        const GraphDescription& d = *Frame(e.id)->Graph();
        EXPECT_EQ(d.title, QString(e.title));
        EXPECT_EQ(d.xAxisTitle, QString("Stellweg [% Auf]"));
        EXPECT_EQ(d.yAxisTitle, QString("Moment [Nm]"));
        EXPECT_TRUE(d.grid);
        EXPECT_EQ(d.xMin, -10.0);
        EXPECT_EQ(d.xMax, 100.0);
        EXPECT_EQ(d.xStep, 10.0);
        // Largest sample about 386 (curve 1, "Auf"): step 100 up to 500.
        EXPECT_EQ(d.yStep, 100.0);
        EXPECT_EQ(d.yMax, 500.0);
        ASSERT_EQ(d.series.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(d.series[size_t(k)].color, TorqueCurveColor(k));
            ASSERT_EQ(d.series[size_t(k)].points.size(), size_t(kTorqueCurveSamples));
            const auto& first = d.series[size_t(k)].points[0];
            // The recorded travel starts at -2, but the first point is drawn at x = 0; the test at
            // 681 checks that the stored curve still holds -2.
            EXPECT_EQ(first.x, 0.0) << "negative travel drawn at 0";
            EXPECT_EQ(first.y, g_TorqueCurves.adCurve[size_t(e.torqueArray + 2 * k)][0]);
        }
        const QStringList problems = graph_test::GraphPictureProblems(
            picture, Frame(e.id)->mapTo(&m_page, QPoint(0, 0)), d, Frame(e.id)->size());
        EXPECT_TRUE(problems.isEmpty()) << e.title << ": " << problems.join('\n').toStdString();
    }
}

// The actuator reports opening torques negative (the simulator does too). Both charts show
// the amount over 0..maximum in the same layout: the "Auf" chart is not left empty, its x
// labels are not moved to the top, and both format the x axis alike.
TEST_F(PageKurvenaufnahmeTest, NegativeOpeningTorquesAreDrawnAsAmountsInTheSameLayout) {
    FillCurves();
    for (int k = 0; k < 3; ++k)
        for (double& v : g_TorqueCurves.adCurve[size_t(2 * k + 1)]) v = -v;
    g_TorqueCurveInfo.strOrderNumber = QStringLiteral("8QA73015EB204AB1");
    g_bCurvePresent = 1;
    m_page.TakeCurves(g_TorqueCurveInfo);
    QStringList xLabels[2];
    for (unsigned id : {P::IDC_GRAPH_OPEN, P::IDC_GRAPH_CLOSE}) {
        const GraphDescription& d = *Frame(id)->Graph();
        // 500 needs the amounts: with signed values the largest sample would be the closing
        // curve's, about 230.
        EXPECT_EQ(d.yMax, 500.0) << "largest amount about 386";
        for (const auto& series : d.series)
            for (const auto& p : series.points) ASSERT_GE(p.y, 0.0) << id;
        const auto record = graph_test::RecordWithQtMetrics(d, Frame(id)->size());
        EXPECT_EQ(record->graph->GetLayout(), 1) << id;
        // The x labels: the row below the origin.
        for (const plat::DrawOp& op : record->dc.Texts())
            if (op.y > record->graph->GetOriginY()) xLabels[id == P::IDC_GRAPH_OPEN ? 0 : 1] << op.text;
    }
    EXPECT_FALSE(xLabels[0].isEmpty());
    EXPECT_EQ(xLabels[0], xLabels[1]);
    pagekit::SaveScreenshot(m_page, QStringLiteral("page_kurvenaufnahme_negative_opening"));
}

TEST_F(PageKurvenaufnahmeTest, LinearCurvesAreDrawnInKilonewton) {
    // Type B of size 3 gives the factor 0.312 and the kN unit, as in the scale test.
    ShowCurves(Order('B', '0', '3'));
    EXPECT_EQ(m_page.IsKN(), 1);
    const GraphDescription& d = *Frame(P::IDC_GRAPH_OPEN)->Graph();
    EXPECT_EQ(d.yAxisTitle, QString("Kraft [kN]"));
    // `points[3]` of series 0 is sample 3 of torque array 1, scaled by the factor.
    EXPECT_DOUBLE_EQ(d.series[0].points[3].y, g_TorqueCurves.adCurve[1][3] * 0.312);
}

TEST_F(PageKurvenaufnahmeTest, CheckBoxesChooseTheCurves) {
    ShowCurves(QStringLiteral("8QA73015EB204AB1"));
    Check(P::IDC_CURVE1, false);
    EXPECT_EQ(Frame(P::IDC_GRAPH_OPEN)->Graph()->series.size(), 2u);
    EXPECT_EQ(Frame(P::IDC_GRAPH_OPEN)->Graph()->series[0].color, TorqueCurveColor(1));
    // Without curve 1 the largest sample is smaller: the axis follows.
    EXPECT_LT(Frame(P::IDC_GRAPH_OPEN)->Graph()->yMax, 500.0);
    Check(P::IDC_CURVE2, false);
    Check(P::IDC_CURVE3, false);
    for (unsigned id : {P::IDC_GRAPH_OPEN, P::IDC_GRAPH_CLOSE}) {
        const GraphDescription& d = *Frame(id)->Graph();
        EXPECT_TRUE(d.series.empty());
        // With no series the axis falls back to 0..1, as `ComputeTorqueCurveAxis(0)` gives.
        EXPECT_EQ(d.yMin, 0.0);
        EXPECT_EQ(d.yMax, 1.0);
    }
    pagekit::SaveScreenshot(m_page, QStringLiteral("page_kurvenaufnahme_none_checked"));
}

TEST_F(PageKurvenaufnahmeTest, ParameterSetResetShowsAllThreeCurvesAgain) {
    ShowCurves(QStringLiteral("8QA73015EB204AB1"));
    Check(P::IDC_CURVE1, false);
    Check(P::IDC_CURVE3, false);
    ASSERT_EQ(Frame(P::IDC_GRAPH_OPEN)->Graph()->series.size(), 1u);
    // Re-checks all three boxes and redraws, so both the boxes and the series count go back to
    // three.
    m_page.ShowAllCurves();
    for (unsigned id : {P::IDC_CURVE1, P::IDC_CURVE2, P::IDC_CURVE3})
        EXPECT_TRUE(m_page.GetDlgItemAs<QAbstractButton>(id)->isChecked()) << id;
    EXPECT_EQ(Frame(P::IDC_GRAPH_OPEN)->Graph()->series.size(), 3u);
}

TEST_F(PageKurvenaufnahmeTest, PaintingLeavesTheCurvesAndTheSetAlone) {
    for (const std::string& fixture : pagekit::FixtureNames()) {
        SCOPED_TRACE(fixture);
        // The fixtures overwrite the set, so the curves are filled again afterwards for each
        // fixture.
        pagekit::ApplyFixture(m_doc, fixture);
        FillCurves();
        g_bCurvePresent = 1;
        // The first travel sample is -2; drawing moves it to 0 on screen, and the byte comparison
        // at 695 would catch that value being written back.
        ASSERT_LT(g_TorqueCurves.adCurve[0][0], 0.0);
        const TorqueCurves curves = g_TorqueCurves;
        m_page.TakeCurves(g_TorqueCurveInfo);
        (void)controls_test::Grab(m_page);  // paints both graphs
        Check(P::IDC_CURVE2, false);
        // Load, store, and the whole set compared member by member.
        EXPECT_EQ(pagekit::RoundTripChanges(m_page), std::vector<std::string>{});
        (void)controls_test::Grab(m_page);
        EXPECT_EQ(std::memcmp(&curves, &g_TorqueCurves, sizeof curves), 0) << "curves changed by drawing";
        // The check box is the page's own and survives the round.
        EXPECT_FALSE(m_page.GetDlgItemAs<QAbstractButton>(P::IDC_CURVE2)->isChecked());
        // Re-checks curve 2 so the next fixture starts with all curves shown.
        Check(P::IDC_CURVE2, true);
    }
}

TEST_F(PageKurvenaufnahmeTest, CurveFileShowsOnThePage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FillCurves();
    g_TorqueCurveInfo.strOrderNumber = Order('B', '0', '3');
    g_TorqueCurveInfo.bTorqueFlange = 1;
    const QString path = dir.filePath(QStringLiteral("4711_TGraph.xls"));
    ASSERT_TRUE(SaveTorqueCurveFile(path));
    // The globals are cleared after saving, so everything the page shows next must have come from
    // the file.
    g_TorqueCurves = TorqueCurves{};
    g_TorqueCurveInfo = TorqueCurveInfo{};
    g_bCurvePresent = 0;

    ClearPages();
    // `LoadTorqueCurveFile` finds the page through the page table; registering `m_page` makes
    // `CurvePage` return it. `ClearPages` afterwards keeps the table from pointing at the
    // fixture's page once the test ends.
    SetPage(kTabKurvenaufnahme, &m_page);
    ASSERT_EQ(LoadTorqueCurveFile(path), CurveLoadResult::Loaded);
    ASSERT_EQ(CurvePage(), &m_page);
    CurvePage()->TakeCurves(g_TorqueCurveInfo);
    ClearPages();

    EXPECT_EQ(m_page.GetOrderNumber(), Order('B', '0', '3'));
    EXPECT_EQ(m_page.GetDlgItemText(P::IDC_FLANGE), QString("ja"));
    ASSERT_TRUE(Frame(P::IDC_GRAPH_CLOSE)->Graph().has_value());
    const GraphDescription& d = *Frame(P::IDC_GRAPH_CLOSE)->Graph();
    ASSERT_EQ(d.series.size(), 3u);
    // Series 2 of the "Zu" graph is torque array 7 + 2 × 2 = 11. The factor 0.312 shows that the
    // file carried the order number "B" size 3 back to the page.
    EXPECT_NEAR(d.series[2].points[10].y, g_TorqueCurves.adCurve[11][10] * 0.312, 1e-9);
    EXPECT_EQ(d.yAxisTitle, QString("Kraft [kN]"));
}

TEST(CurveTemplates, EveryIdTheCodeUsesExistsWithItsKind) {
    testing_support::GuiApp();
    RegisterOwnControls();
    const struct {
        int templateId;
        std::vector<std::pair<unsigned, const char*>> controls;
    } templates[] = {
        {P::kTemplateId,
         {{P::IDC_RECORD, "QPushButton"},
          {P::IDC_READ, "QPushButton"},
          {P::IDC_SAVE, "QPushButton"},
          {P::IDC_OPEN, "QPushButton"},
          {P::IDC_CURVE1, "QCheckBox"},
          {P::IDC_CURVE2, "QCheckBox"},
          {P::IDC_CURVE3, "QCheckBox"},
          {P::IDC_DIFFERENCE, "QCheckBox"},
          {P::IDC_GRAPH_OPEN, "GraphFrame"},
          {P::IDC_GRAPH_CLOSE, "GraphFrame"},
          {P::IDC_FLANGE_CAPTION, "QLabel"},
          {P::IDC_FLANGE, "QLineEdit"}}},
        {CDiaAnzeigeStellzeitKennl::kTemplateId,
         {{CDiaAnzeigeStellzeitKennl::IDC_GRAPH, "GraphFrame"}, {unsigned(plat::IDOK), "QPushButton"}}},
    };
    for (const auto& t : templates) {
        const QString path = plat::DialogTemplatePath(t.templateId);
        ASSERT_FALSE(path.isEmpty()) << t.templateId;
        EXPECT_TRUE(plat::CheckTemplateFile(path, t.templateId).isEmpty()) << t.templateId;
        // The root is owned by the `unique_ptr`, so the template's widgets are freed after each
        // check.
        std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, true));
        ASSERT_NE(root, nullptr);
        for (const auto& [id, kind] : t.controls) {
            QWidget* control = plat::FindControl(root.get(), int(id));
            ASSERT_NE(control, nullptr) << t.templateId << " " << id;
            // `inherits` also accepts subclasses, so a control of a derived type passes for its
            // listed kind.
            EXPECT_TRUE(control->inherits(kind)) << t.templateId << " " << id << " " << kind;
        }
    }
}

}  // namespace page_kurvenaufnahme_test
