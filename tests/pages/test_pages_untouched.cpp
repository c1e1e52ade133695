// Every page over every kit set, and over stored values at the edges (out of range, at the
// maximum of their width, combinations a page would refuse to make): loading, passing over
// every field without typing and storing twice leaves the set exactly as it was, and no
// message box appears.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PageTestKit.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageDiagnose.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageProfinet.h"
#include "pages/PageService.h"
#include "pages/PageSicherheit.h"
#include "pages/PageSonstiges.h"
#include "pages/PageSwOptionen.h"

namespace pages_untouched_test {

namespace {

struct EdgeCase {
    const char* name;
    std::function<void()> setup;
};

// Stored values a page must give back untouched although it would never make them itself.
const std::vector<EdgeCase>& EdgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"as built", nullptr},
        {"gain 321 (Kp 160.5)",
         [] {
             g_VariantFlags.bProcessController = 1;
             g_ParameterSet.sProcCtrlGain = 321;
         }},
        {"actual value 9999999", [] { g_ParameterSet.fActualPosition = 9999999.0f; }},
        {"works number at the maximum of both halves",
         [] { g_ParameterSet.nFirstWorksNumber = 4294967299294967295ULL; }},
        {"run-up time 0", [] { g_ParameterSet.byRampTime = 0; }},
        {"PROFIBUS addresses 255",
         [] {
             g_ParameterSet.byProfibusAddr1 = 255;
             g_ParameterSet.byProfibusAddr2 = 255;
         }},
        {"PROFINET S2 ordered without its hardware",
         [] {
             pagekit::SetOrderNumber("8QA73015EB004SB1");
             g_ParameterSet.byProfinetS2 = 0;
         }},
        {"every address and time at its maximum",
         [] {
             ParameterSet& ps = g_ParameterSet;
             ps.byModbusAddr1 = ps.byModbusAddr2 = ps.byHartAddress = 255;
             ps.byModbusMonitorTime1 = ps.byModbusMonitorTime2 = 255;
             ps.wHartMonitorTime = 65535;
             ps.wProcCtrlResetTime = 65535;
             ps.byFixSetpoint = 0x7F;
         }},
    };
    return cases;
}

// The members a page corrects on purpose at every load or store (each page's own tests show
// why); for the set of `fixture`.
using Documented = std::function<std::set<std::string>(const std::string& fixture, CParDoc& doc)>;

template <class Page>
void CheckEveryFixtureAndEdge(const Documented& documented = nullptr) {
    pagekit::PageFixture<Page> t;
    for (const std::string& fixture : pagekit::FixtureNames()) {
        const std::set<std::string> allowed = documented ? documented(fixture, t.doc) : std::set<std::string>{};
        for (const EdgeCase& c : EdgeCases())
            EXPECT_TRUE(pagekit::UntouchedRoundTrip(t.page, t.doc, fixture, c.setup, c.name, allowed));
    }
}

}  // namespace

TEST(PagesUntouched, Antriebsinfo) {
    CheckEveryFixtureAndEdge<CPageAntriebsinfo>();
}
TEST(PagesUntouched, Einstellungen) {
    // The row index of a gearbox type is derived from its code (the file does not hold it).
    CheckEveryFixtureAndEdge<CPageEinstellungen>(
        [](const std::string&, CParDoc&) { return std::set<std::string>{"byAddGearboxTypeIndex"}; });
}
TEST(PagesUntouched, EinAusgaenge) {
    CheckEveryFixtureAndEdge<CPageEinAusgaenge>([](const std::string&, CParDoc&) {
        return std::set<std::string>{"byOutputSignal6", "byOutputSignal7",     "byOutputSignal8",
                                     "wStructureCode2", "byControlKindSwitch", "byAltControlMode"};
    });
}
TEST(PagesUntouched, Sicherheit) {
    CheckEveryFixtureAndEdge<CPageSicherheit>();
}
TEST(PagesUntouched, Sonstiges) {
    CheckEveryFixtureAndEdge<CPageSonstiges>();
}
TEST(PagesUntouched, SwOptionen) {
    // A set without software functions gets the default time table on load.
    CheckEveryFixtureAndEdge<CPageSwOptionen>([](const std::string& fixture, CParDoc& doc) {
        pagekit::ApplyFixture(doc, fixture);
        return g_VariantFlags.bAdvancedVariant ? std::set<std::string>{}
                                               : std::set<std::string>{"byOfs435", "wOfs440", "byOfs474", "wOfs479"};
    });
}
TEST(PagesUntouched, Busstatus) {
    CheckEveryFixtureAndEdge<CPageBusstatus>();
}
TEST(PagesUntouched, Profinet) {
    CheckEveryFixtureAndEdge<CPageProfinet>();
}
TEST(PagesUntouched, Kurvenaufnahme) {
    CheckEveryFixtureAndEdge<CPageKurvenaufnahme>();
}
TEST(PagesUntouched, Beobachten) {
    // The torque-switch flags follow their word at every load.
    CheckEveryFixtureAndEdge<CPageBeobachten>([](const std::string&, CParDoc&) {
        return std::set<std::string>{"bTorqueSwitchClose", "bTorqueSwitchOpen"};
    });
}
TEST(PagesUntouched, Diagnose) {
    CheckEveryFixtureAndEdge<CPageDiagnose>();
}
TEST(PagesUntouched, Geraetezustand) {
    CheckEveryFixtureAndEdge<CPageGeraetezustand>();
}
TEST(PagesUntouched, Service) {
    CheckEveryFixtureAndEdge<CPageService>();
}

// The works-number field holds every digit the two stored halves can give.
TEST(PagesUntouched, ServiceShowsTheWholeWorksNumber) {
    pagekit::PageFixture<CPageService> t;
    pagekit::ApplyFixture(t.doc, "advanced-3.18-profibus2-analog");
    g_ParameterSet.nFirstWorksNumber = 4294967299294967295ULL;
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.GetDlgItemText(CPageService::IDC_FIRST_SERIAL), QStringLiteral("4294967299294967295"));
    // An edit is taken whole.
    t.page.SetDlgItemText(CPageService::IDC_FIRST_SERIAL, QStringLiteral("4294967299000000001"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, 4294967299000000001ULL);
}

}  // namespace pages_untouched_test
