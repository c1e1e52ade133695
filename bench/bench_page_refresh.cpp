// The live reload of each live page (UpdatePage(1), what the jobs call after every step of the
// cyclic read): it must stay far below the poll period. A page joins by one line in kPages.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "controls/OwnControls.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageDiagnose.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageProfinet.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace {

// Builds one QApplication for the whole process on first use, switching to the offscreen platform
// only when QT_QPA_PLATFORM is empty. The locale pinning and control registration sit in a second
// static, so they run once and only after the application exists. BM_PageRefresh calls this before
// it creates any widget.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_page_refresh";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static const bool once = [] {
        plat::PinNumericLocale();
        RegisterOwnControls();
        return true;
    }();
    (void)once;
    return app;
}

// A connected advanced actuator of the newer generation with faults, history and counters.
CParDoc& Doc() {
    // Function statics give every page case the same filled document. The recorder is constructed
    // before the document, so it is destroyed after it.
    static plat::MessageRecorder messages;
    static CParDoc doc;
    static const bool filled = [] {
        doc.InitParameterGlobals();
        StoreFixedText(g_ParameterSet.szOrderNumber, 17, QStringLiteral("8QA73015EB004DB1"));
        StoreFixedText(g_ParameterSet.szFirmwareVersion, 10, QStringLiteral("318000000"));
        doc.UpdateFirmwareGenerationFlag();
        g_ParameterSet.wErrors1 = 0x0A00;
        g_ParameterSet.wErrors2 = 0x1021;
        g_ParameterSet.dwFaultHistory1 = 0x00010001u;
        g_ParameterSet.dwFaultHistory2 = 0x400000FFu;
        g_ParameterSet.nSwitchingCycles = 123456;
        g_nInterfaceType = 3;
        g_bCyclicUpdate = 1;  // the live copies, as during the cyclic read
        return true;
    }();
    (void)filled;
    return doc;
}

struct PageCase {
    const char* name;
    std::function<CParDialog*()> make;
};

// Each entry gives the benchmark's name suffix and a factory that builds a fresh page of that
// class.
const PageCase kPages[] = {
    {"Diagnose(10)", [] { return static_cast<CParDialog*>(new CPageDiagnose); }},
    {"Geraetezustand(11)", [] { return static_cast<CParDialog*>(new CPageGeraetezustand); }},
    {"Profinet(7)", [] { return static_cast<CParDialog*>(new CPageProfinet); }},
    {"Beobachten(9)", [] { return static_cast<CParDialog*>(new CPageBeobachten); }},
    {"Busstatus(6)", [] { return static_cast<CParDialog*>(new CPageBusstatus); }},
};

void BM_PageRefresh(benchmark::State& state, const PageCase& c) {
    App();
    QWidget host;
    host.resize(900, 600);
    // The page is owned here: on the early return after a failed CreatePage it is still deleted.
    std::unique_ptr<CParDialog> page(c.make());
    if (!page->CreatePage(&host, &Doc())) {
        state.SkipWithError("page template missing");
        return;
    }
    // Page and host are shown before the timed loop, so each RefreshLive works on visible widgets.
    page->show();
    host.show();
    for (auto _ : state) page->RefreshLive();
    page->DestroyWindow();
}

// Registration runs during static initialisation, before BENCHMARK_MAIN runs, giving one benchmark
// per kPages entry named "BM_PageRefresh/<name>". Each entry is passed by reference, which stays
// valid because kPages is a namespace-scope array.
const bool registered = [] {
    for (const PageCase& c : kPages)
        benchmark::RegisterBenchmark((std::string("BM_PageRefresh/") + c.name).c_str(), BM_PageRefresh, c)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
