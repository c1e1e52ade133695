// The settings of "Sonstiges" and "Ein-/Ausgänge" that travel in registers and catalogue
// parameters, against the simulated actuator: an edit on the page goes out with the write in
// its register, a read fills the page from the actuator's value, and a save and a load keep it.

#include "jobs/test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QComboBox>
#include <functional>
#include <vector>

#include "PageTestKit.h"
#include "jobs/JobResult.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageSonstiges.h"
#include "platform/Archive.h"
#include "platform/DataExchangeTyped.h"

namespace page_settings_transfer_test {

namespace {

using namespace writetest;
using S = CPageSonstiges;
using E = CPageEinAusgaenge;

constexpr const char* kAdvanced = "8QA75305EE204AD1";
constexpr const char* kBasic = "8QA75305EE201AD1";  // character 13 '1': basic variant
constexpr const char* kFirmware = "318211025";

struct Pages {
    CPageSonstiges misc;
    CPageEinAusgaenge io;
};

void Pick(CParDialog& page, unsigned id, qlonglong code) {
    auto* list = page.GetDlgItemAs<QComboBox>(int(id));
    ASSERT_NE(list, nullptr) << id;
    const int index = plat::FindItemCode(list, code);
    ASSERT_GE(index, 0) << id << " has no code " << code;
    list->setCurrentIndex(index);
    emit list->activated(index);
}

qlonglong Picked(CParDialog& page, unsigned id) {
    auto* list = page.GetDlgItemAs<QComboBox>(int(id));
    const auto code = list ? plat::SelectedItemCode(list) : std::nullopt;
    return code ? qlonglong(*code) : -1;
}

void Type(CParDialog& page, unsigned id, const char* text) {
    page.SetDlgItemText(int(id), QString::fromUtf8(text));
}

QString Shown(CParDialog& page, unsigned id) {
    return page.GetDlgItemText(int(id));
}

struct Register {
    uint16_t number;
    uint32_t written;     // what the edit makes the write send
    uint32_t actuator;    // what the actuator holds for the read
    int64_t resent = -1;  // what a write of the loaded file sends (-1: the actuator's value)
};

struct Setting {
    const char* name;
    const char* order;
    std::function<void(Pages&)> edit;  // on the loaded page, before the store
    std::vector<Register> registers;
    std::function<void(Pages&)> shows;  // the loaded page shows the actuator's values
};

class SettingsTransfer : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        ASSERT_TRUE(pagekit::CreateOnHost(pages.misc, host, doc.get()));
        ASSERT_TRUE(pagekit::CreateOnHost(pages.io, host, doc.get()));
    }
    void LoadPages() {
        pages.misc.UpdatePage(1);
        pages.io.UpdatePage(1);
    }
    void StorePages() {
        pages.misc.UpdatePage(0);
        pages.io.UpdatePage(0);
    }
    // The value of the last write of `reg` from request `from` on (-1: none).
    int64_t LastWrite(uint16_t reg, size_t from) const {
        int64_t value = -1;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number == reg) value = log[i].value;
        return value;
    }

    QApplication* app = testing_support::GuiApp();
    QWidget host;
    Pages pages;
};

TEST_F(SettingsTransfer, EditWriteReadSaveAndLoadKeepEachSettingInItsPlace) {
    const Setting settings[] = {
        {"customer parameters 1-4",
         kAdvanced,
         [](Pages& p) {
             Type(p.misc, S::IDC_CUSTOMER_PARAM_1, "1201");
             Type(p.misc, S::IDC_CUSTOMER_PARAM_2, "1202");
             Type(p.misc, S::IDC_CUSTOMER_PARAM_3, "1203");
             Type(p.misc, S::IDC_CUSTOMER_PARAM_4, "65534");
         },
         {{300, 1201, 7}, {301, 1202, 8}, {302, 1203, 9}, {303, 65534, 40000}},
         [](Pages& p) {
             EXPECT_EQ(Shown(p.misc, S::IDC_CUSTOMER_PARAM_1), "7");
             EXPECT_EQ(Shown(p.misc, S::IDC_CUSTOMER_PARAM_4), "40000");
         }},
        {"LC filter",
         kAdvanced,
         [](Pages& p) { pagekit::Click(p.misc, S::IDC_LC_FILTER); },
         {{118, 1, 1}},
         [](Pages& p) { EXPECT_TRUE(p.misc.IsDlgButtonChecked(S::IDC_LC_FILTER)); }},
        {"user-defined run times of proportional travel",
         kAdvanced,
         [](Pages& p) {
             Pick(p.misc, S::IDC_PROP_TRAVEL, 1);
             Type(p.misc, S::IDC_USER_CLOSE, "12.3");
             Type(p.misc, S::IDC_USER_OPEN, "45.6");
         },
         {{181, 123, 234}, {182, 456, 567}},
         [](Pages& p) {
             EXPECT_EQ(Picked(p.misc, S::IDC_PROP_TRAVEL), 1);
             EXPECT_EQ(Shown(p.misc, S::IDC_USER_CLOSE), "23.4");
             EXPECT_EQ(Shown(p.misc, S::IDC_USER_OPEN), "56.7");
         }},
        {"automatic run times",
         kAdvanced,
         [](Pages& p) { Pick(p.misc, S::IDC_PROP_TRAVEL, 0); },
         {{181, 0, 20, 0}, {182, 0, 600, 0}},  // one below 50: not set
         [](Pages& p) { EXPECT_EQ(Picked(p.misc, S::IDC_PROP_TRAVEL), 0); }},
        {"DC-link voltage limit and run-time monitoring off",
         kAdvanced,
         [](Pages& p) {
             Pick(p.misc, S::IDC_LIMIT_DC_LINK, 1);
             Pick(p.misc, S::IDC_RUN_TIME_MONITOR, 1);
         },
         {{500, 0x0006, 0x0004}},
         [](Pages& p) {
             EXPECT_EQ(Picked(p.misc, S::IDC_LIMIT_DC_LINK), 0);
             EXPECT_EQ(Picked(p.misc, S::IDC_RUN_TIME_MONITOR), 1);
         }},
        {"display orientation",
         kAdvanced,
         [](Pages& p) { Pick(p.misc, S::IDC_ORIENTATION, 3); },
         {{533, 3, 2}},
         [](Pages& p) { EXPECT_EQ(Picked(p.misc, S::IDC_ORIENTATION), 2); }},
        {"self-hold off",
         kAdvanced,
         [](Pages& p) { Pick(p.misc, S::IDC_SELF_HOLD, 0); },
         {{663, 0, 1}},
         [](Pages& p) { EXPECT_EQ(Picked(p.misc, S::IDC_SELF_HOLD), 1); }},
        {"torque-measuring flange on AE1, its type; the mode input stays out of 557",
         kAdvanced,
         [](Pages& p) {
             Pick(p.misc, S::IDC_FLANGE_CONNECTION, 1);
             Pick(p.misc, S::IDC_FLANGE_TYPE, 2);
             Pick(p.io, E::IDC_MODE_INPUT, 3);
         },
         {{557, 1, 1}, {660, 2, 1}},
         [](Pages& p) {
             EXPECT_EQ(Picked(p.misc, S::IDC_FLANGE_CONNECTION), 1);
             EXPECT_EQ(Picked(p.misc, S::IDC_FLANGE_TYPE), 1);
         }},
        {"line-break limits",
         kAdvanced,
         [](Pages& p) {
             Type(p.io, E::IDC_LINE_BREAK_LOW, "2.5");
             Type(p.io, E::IDC_LINE_BREAK_HIGH, "21.5");
         },
         {{534, 25, 12}, {535, 215, 205}},
         [](Pages& p) {
             EXPECT_EQ(Shown(p.io, E::IDC_LINE_BREAK_LOW), "1.2");
             EXPECT_EQ(Shown(p.io, E::IDC_LINE_BREAK_HIGH), "20.5");
         }},
        {"message set of the signal outputs",
         kBasic,
         [](Pages& p) { pagekit::Click(p.io, E::IDC_MESSAGE_SET_1 + 2); },
         {{129, 3, 2}},
         [](Pages& p) {
             EXPECT_EQ(p.io.IsDlgButtonChecked(int(E::IDC_MESSAGE_SET_1) + 1), 1);
             EXPECT_EQ(p.io.IsDlgButtonChecked(int(E::IDC_MESSAGE_SET_1) + 2), 0);
         }},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        doc->InitParameterGlobals();
        ConnectSameActuator(s.order, kFirmware);
        // Edit on the page, store, write: each register goes out with the edited value.
        LoadPages();
        s.edit(pages);
        StorePages();
        size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(2));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
        for (const Register& r : s.registers) EXPECT_EQ(LastWrite(r.number, start), int64_t(r.written)) << r.number;

        // The actuator changes; a read fills the page.
        for (const Register& r : s.registers) dev->SetRegister(sim::kBankCommon, r.number, r.actuator);
        start = dev->Requests().size();
        ASSERT_TRUE(Run(1));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
        LoadPages();
        s.shows(pages);

        // A save and a load into a fresh set keep it.
        plat::ArchiveWriter out;
        doc->Serialize(out);
        doc->InitParameterGlobals();
        plat::ArchiveReader in(out.Data());
        ASSERT_EQ(doc->Serialize(in), CParDoc::LoadResult::Loaded);
        LoadPages();
        s.shows(pages);
        // And a store of the loaded pages writes back exactly those values.
        StorePages();
        start = dev->Requests().size();
        ASSERT_TRUE(Run(2));
        for (const Register& r : s.registers)
            EXPECT_EQ(LastWrite(r.number, start), r.resent >= 0 ? r.resent : int64_t(r.actuator)) << r.number;
    }
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace

#endif

}  // namespace page_settings_transfer_test
