// The service page (tab 12): exchange and store clamps, exact round trips over the service
// fixtures, the enabling rules, run times, the coloured "HW Fehler" button, the
// communication-error texts, the order-number check, the reset and factory-write commands and
// their job starts, and the hardware-fault display through the page host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QtEndian>
#include <cstring>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "jobs/ServiceJobs.h"
#include "jobs/WriteJobs.h"
#include "link/CommState.h"
#include "model/FactoryValues.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/HWFButton.h"
#include "pages/PageHost.h"
#include "pages/PageService.h"
#include "platform/Archive.h"
#include "platform/RangeCheck.h"
#include "support/TestPaths.h"

namespace page_service_test {

namespace {

using P = CPageService;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// References to the global factory values and parameter set, not copies. The case lambdas and
// setup blocks therefore always see what the latest Load put into them.
FactoryValues& fv = g_FactoryValues;
ParameterSet& ps = g_ParameterSet;

// A host that records what the page asks of it.
struct RecordingHost : PageHost {
    int IsExplorerMode() const override { return 0; }
    bool StartJob(unsigned job, int value) override {
        starts.push_back({job, value});
        modeAtStart = g_nFactoryWriteMode;
        setAtStart = g_ParameterSet;
        // Returning false simulates a host that refuses the start, for example because a job is
        // already running. Tests set refuse to check that nothing changes on a refused start.
        return !refuse;
    }
    void ShowHardwareFaults(QWidget*) override { ++shown; }
    void UpdateHardwareFaults() override { ++updates; }
    std::vector<std::pair<unsigned, int>> starts;
    int modeAtStart = -1;
    ParameterSet setAtStart{};
    bool refuse = false;
    int shown = 0, updates = 0;
};

// Installs the recording host for each test and restores the previous one afterwards. It also
// zeroes both communication error counters and the factory-write mode, so no test sees a mode or
// error text left behind by another.
class PageServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = GetPageHost();
        SetPageHost(&host);
        g_nComErrorCount = g_nComErrorCount2 = 0;
        g_nFactoryWriteMode = 0;
    }
    void TearDown() override {
        SetPageHost(m_previous);
        // A factory-write test leaves the mode at 1 after an accepted start. Resetting it here
        // keeps later tests from starting with that mode set.
        g_nFactoryWriteMode = 0;
    }
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    void Type(unsigned id, const QString& text) { t.page.SetDlgItemText(int(id), text); }
    QLineEdit* Edit(unsigned id) { return t.page.GetDlgItemAs<QLineEdit>(int(id)); }
    // Reads the stored order number from its fixed-size character array, bounded by the array's
    // full size.
    QString Order() { return FixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber)); }

    RecordingHost host;
    pagekit::PageFixture<CPageService> t;

private:
    PageHost* m_previous = nullptr;
};

// Fixtures that cover the service page's variants: an older potentiometer actuator, a transmitter,
// a HART actuator and one with hardware texts.
const char* const kServiceFixtures[] = {"service-older-poti-1.50", "service-velor-transmitter", "service-hart",
                                        "service-hw-info"};

}  // namespace

// Loading and storing this page must leave the whole parameter set unchanged for every fixture in
// the general kit.
TEST_F(PageServiceTest, ExactRoundTripOnEveryKitFixture) {
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name)) << name;
}

// The service fixtures must additionally leave the factory values and both service end positions
// unchanged, and show no message box. A clamp or range check firing on an unedited field would
// break one of these.
TEST_F(PageServiceTest, LoadAndStoreLeaveSetAndFactoryValuesAsTheyWere) {
    for (const char* name : kServiceFixtures) {
        pagekit::ApplyFixture(t.doc, name);
        const FactoryValues factory = g_FactoryValues;
        const ServiceData service = g_ServiceData;
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name));
        EXPECT_TRUE(g_FactoryValues == factory) << name;
        EXPECT_EQ(g_ServiceData.nEndPosition1, service.nEndPosition1) << name;
        EXPECT_EQ(g_ServiceData.nEndPosition2, service.nEndPosition2) << name;
        EXPECT_TRUE(t.boxes.Shown().empty()) << name;
    }
}

// On a transmitter the end positions are signed and not range-checked. "-5" loads as shown, and a
// typed -70000 is stored as is, with no potentiometer range message.
TEST_F(PageServiceTest, TransmitterEndPositionsAreSigned) {
    t.Load("service-velor-transmitter");
    EXPECT_EQ(Text(P::IDC_ADC_CLOSED), QString("-5"));
    EXPECT_EQ(Text(P::IDC_ADC_OPEN), QString("123456"));
    Type(P::IDC_ADC_CLOSED, "-70000");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ServiceData.nEndPosition1, -70000);
    EXPECT_EQ(g_ServiceData.nEndPosition2, 123456);
    EXPECT_TRUE(t.boxes.Shown().empty());  // no potentiometer range on a transmitter
    EXPECT_FALSE(Edit(P::IDC_ADC_OPEN)->isReadOnly());

    // A set that no read of this actuator filled (one from a file) has no end positions: the
    // page shows none, takes no edit, and leaves what an earlier actuator reported alone.
    ps.bEndPositionsKnown = 0;
    // With the end positions marked unknown, the page shows 0 in both fields and makes them
    // read-only. The store that follows must keep -70000 and 123456 from before and not write the
    // shown zeros back.
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_ADC_CLOSED), QString("0"));
    EXPECT_EQ(Text(P::IDC_ADC_OPEN), QString("0"));
    EXPECT_TRUE(Edit(P::IDC_ADC_OPEN)->isReadOnly());
    EXPECT_TRUE(Edit(P::IDC_ADC_CLOSED)->isReadOnly());
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ServiceData.nEndPosition1, -70000);
    EXPECT_EQ(g_ServiceData.nEndPosition2, 123456);
}

// Each case types a value and stores. The set must hold the limit instead of a wrapped value, and
// the field must show that limit. For example, "300" in the AA offset stores 255 and raises the
// range message, while "70000" on the HART ADC stores 65535 silently.
TEST_F(PageServiceTest, StoreClampsInsteadOfWrapping) {
    struct Case {
        const char* fixture;
        unsigned id;
        const char* typed;
        std::function<int()> stored;
        int expected;
        bool message;
    };
    // On the older potentiometer actuator the ADC range check rejects the value first, with a
    // message, and then the store clamps it. "20" ends at 30 and "2000" ends at 994.
    const Case cases[] = {
        // The older potentiometer actuator checks the ADC range, then the store clamps.
        {"service-older-poti-1.50", P::IDC_ADC_OPEN, "20", [] { return int(ps.wAdcOpen); }, 30, true},
        {"service-older-poti-1.50", P::IDC_ADC_CLOSED, "2000", [] { return int(ps.wAdcClosed); }, 994, true},
        {"service-hart", P::IDC_ADC_OPEN, "70000", [] { return int(ps.wAdcOpen); }, 65535, false},
        {"service-hart", P::IDC_P081_LEFT, "150", [] { return int(ps.byP081Left); }, 120, false},
        {"service-hart", P::IDC_P081_RIGHT, "10", [] { return int(ps.byP081Right); }, 90, false},
        {"service-hart", P::IDC_P078_LEFT, "-20", [] { return int(int8_t(GetGenerationCorrection())); }, -10, false},
        {"service-hart", P::IDC_PV_SLOPE, "70000", [] { return int(ps.wProcessValueSlope); }, 65535, false},
        {"service-hart", P::IDC_SP_SLOPE, "-1", [] { return int(ps.wSetpointSlope); }, 0, false},
        {"service-hart", P::IDC_AA_OFFSET, "300", [] { return int(ps.byAaOffset); }, 255, true},
        {"service-hart", P::IDC_MOTOR_TEMP_OFFSET, "-4", [] { return int(ps.byMotorTempOffset); }, 0, true},
        {"service-hart", P::IDC_MAX_ELEC_TEMP, "200", [] { return int(fv.cMaxElectronicsTemp); }, 125, true},
    };
    // Each case reloads its fixture and clears the message record, so the range-message check only
    // sees this case's store.
    for (const Case& c : cases) {
        t.Load(c.fixture);
        t.boxes.Clear();
        Type(c.id, c.typed);
        t.page.UpdatePage(0);
        EXPECT_EQ(c.stored(), c.expected) << c.typed;
        EXPECT_EQ(Text(c.id), QString::number(c.expected)) << c.typed;
        EXPECT_EQ(t.boxes.WasShown(plat::IDS_RANGE_ERROR), c.message) << c.typed;
    }
}

// Values outside the ranges enforced for typed input (P081 left at 0, P078 right at 100, AA slope
// at 65535) must go back unchanged when nothing was typed. The store only limits fields whose text
// differs from what was shown.
TEST_F(PageServiceTest, FactoryValuesOutsideTheStoreRangesSurviveAStoreWithoutEdit) {
    // What the actuator reported goes back unchanged; only a typed value is clamped.
    t.Load("service-hart");
    ps.byP081Left = 0;
    ps.byP078Right = 100;
    ps.wAaSlope = 65535;
    t.page.UpdatePage(1);
    t.page.UpdatePage(0);
    EXPECT_EQ(ps.byP081Left, 0);
    EXPECT_EQ(ps.byP078Right, 100);
    EXPECT_EQ(ps.wAaSlope, 65535);
    // A slope above the range of its check stops every exchange there: back in range.
    ps.wAaSlope = 12000;
    // Reloads so the fields show the in-range slope. Only then can the typed P081 value reach the
    // store.
    t.page.UpdatePage(1);
    Type(P::IDC_P081_LEFT, "0");
    t.page.UpdatePage(0);
    EXPECT_EQ(ps.byP081Left, 0);  // typed as shown: no edit
    // "1" differs from the shown "0", so it counts as an edit and is raised to the lower limit,
    // 90.
    Type(P::IDC_P081_LEFT, "1");
    t.page.UpdatePage(0);
    EXPECT_EQ(ps.byP081Left, 90);
}

// The first works number has thirteen digits. Leading zeros are dropped when stored
// ("0000000000042" becomes 42), and an empty field leaves the stored number as it was.
TEST_F(PageServiceTest, FirstSerialNumberKeepsThirteenDigitsAndIgnoresNothing) {
    t.Load("service-hart");
    EXPECT_EQ(Text(P::IDC_FIRST_SERIAL), QString("1234567890135"));
    Type(P::IDC_FIRST_SERIAL, "");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, 1234567890135ULL);  // only positive numbers are written
    Type(P::IDC_FIRST_SERIAL, "0000000000042");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, 42ULL);
}

// The expected strings fit a whole-number division of the table value by 3. Row 6 gives 1000/3 =
// 333, and 1000 × 0.12 × 100 / 333 = 36.036, shown as 36.04. Row 10 gives 3000/3 = 1000, so
// exactly 12.00.
TEST_F(PageServiceTest, RunTimesIndexTheSpeedTableFromTheOrderNumber) {
    // 1000 frames; seconds = 1000 x 0.12 x 100 / (table value / 3). The speed letter places
    // the actuator's steps in the table: B and C reach the same rows (offset 4 + first step 2,
    // offset 2 + first step 4), D and E two rows higher, type G uses table B from row 6.
    struct Case {
        const char* order;
        uint16_t speed;  // 1/min
        const char* seconds;
    };
    const Case cases[] = {
        {"8QA73015BA004AB1", 125, "36.04"},  // row 6: 1000
        {"8QA73015BA004AB1", 350, "16.37"},  // row 9: 2200
        {"8QA73015BA004AB1", 500, "12.00"},  // row 10: 3000
        {"8QA73015BA004AB1", 1000, "6.43"},  // row 12: 5600
        {"8QA73015CA004AB1", 350, "16.37"},  // row 9
        {"8QA73015DA004AB1", 125, "22.51"},  // row 8: 1600
        {"8QA73015DA004AB1", 1000, "3.27"},  // row 14: 11000
        {"8QA73015EA004AB1", 350, "9.00"},   // row 11: 4000
        {"8QA73015EA004AB1", 1000, "3.27"},  // row 14
        {"8QG73015AA004AB1", 125, "51.50"},  // table B row 6: 700
        {"8QG73015AA004AB1", 350, "17.14"},  // table B row 9: 2100
        {"8QG73015AA004AB1", 1000, "6.00"},  // table B row 12: 6000
    };
    // Each case reloads the fixture, sets the order number and decodes it, so the page sees the
    // new speed letter. Flags 0x80 mark the run time as measured, and the opening speed 0 shows
    // "nicht ermittelt".
    for (const Case& c : cases) {
        t.Load("service-hart");
        pagekit::SetOrderNumber(c.order);
        t.doc.DecodeOrderNumber();
        ps.dwRunTimeFrames = 1000;
        ps.byRunTimeFlags = 0x80;
        ps.wSpeedClose = c.speed;
        ps.wSpeedOpen = 0;  // no speed: no row
        t.page.UpdatePage(1);
        EXPECT_EQ(Text(P::IDC_RUN_TIME_CLOSE), QString(c.seconds)) << c.order << " " << c.speed;
        EXPECT_EQ(Text(P::IDC_RUN_TIME_OPEN), QString("nicht ermittelt")) << c.order;
    }
    ps.byRunTimeFlags = 0;  // the run time was never measured
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_RUN_TIME_CLOSE), QString("nicht ermittelt"));
}

// The HART fixture shows power 370 and revision "07AB". A revision of 0 on reload leaves the
// previous text in place, and with bit 8 of wErrors1 set the power reads 0.
TEST_F(PageServiceTest, PowerHartAndHardwareInfo) {
    t.Load("service-hart");
    EXPECT_EQ(Text(P::IDC_POWER), QString("370"));
    EXPECT_EQ(Text(P::IDC_HART_REVISION), QString("07AB"));
    EXPECT_EQ(Text(P::IDC_HW_REVISION), QString("nicht vorhanden"));
    fv.dwHartRevision = 0;  // an unknown revision leaves the text
    g_ParameterSet.wErrors1 |= 1u << 8;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_HART_REVISION), QString("07AB"));
    EXPECT_EQ(Text(P::IDC_POWER), QString("0"));
    // The hardware-info fixture has no HART revision but carries the hardware revision and serial
    // texts.
    t.Load("service-hw-info");
    EXPECT_EQ(Text(P::IDC_HART_REVISION), QString("nicht vorhanden"));
    EXPECT_EQ(Text(P::IDC_HW_REVISION), QString("HW-C3"));
    EXPECT_EQ(Text(P::IDC_HW_SERIAL), QString("SN0042"));
}

// Loads the full file and a copy cut short, each after a fixture that already shows texts. The
// full file shows its two service texts, and the cut file makes both fields "nicht vorhanden".
TEST_F(PageServiceTest, HardwareInfoShowsTheFilesTwoServiceTexts) {
    QByteArray full;
    ASSERT_TRUE(plat::ReadWholeFile(plat::TestDataPath(QStringLiteral("/ste/full_318.ste")), full));
    // The same file cut four bytes into the second text: the reader skips that block and takes
    // the four bytes as the first trailing counter. The checksum (the sum of the values read)
    // is made to fit, so the file loads.
    constexpr int kText2 = 1166, kCounters = 1186, kEnd = 1198;
    // The file ends in an 8-byte little-endian double that holds the checksum, right after the
    // counters.
    ASSERT_EQ(full.size(), kEnd + 8);
    const auto u32 = [](const QByteArray& d, int at) { return double(qFromLittleEndian<quint32>(d.constData() + at)); };
    // Removes from the checksum the 20 text bytes from kText2 and the three 4-byte counters from
    // kCounters, since the cut file no longer has them as such.
    double sum = qFromLittleEndian<double>(full.constData() + kEnd);
    for (int i = kText2; i < kCounters; ++i) sum -= double(uint8_t(full[i]));
    for (int at = kCounters; at < kEnd; at += 4) sum -= u32(full, at);
    // The cut keeps four bytes of the second text. The reader takes those as the first counter, so
    // their value as a 32-bit number is added back. The new checksum goes into the 8 bytes
    // appended after them.
    QByteArray cut = full.left(kText2 + 4);
    sum += u32(cut, kText2);
    cut.append(QByteArray(8, '\0'));
    qToLittleEndian(sum, cut.data() + kText2 + 4);

    const struct {
        const QByteArray* file;
        const char* revision;
        const char* serial;
    } cases[] = {{&full, "Service eins", "Service zwei"}, {&cut, "nicht vorhanden", "nicht vorhanden"}};
    for (const auto& c : cases) {
        // The fixture first puts "HW-C3"/"SN0042" on screen, so matching the file's texts, or
        // "nicht vorhanden", proves the loaded file replaced them.
        t.Load("service-hw-info");  // texts shown before: the file decides
        plat::ArchiveReader ar(*c.file);
        ASSERT_EQ(t.doc.Serialize(ar), CParDoc::LoadResult::Loaded) << c.revision;
        t.page.UpdatePage(1);
        EXPECT_EQ(Text(P::IDC_HW_REVISION), QString(c.revision));
        EXPECT_EQ(Text(P::IDC_HW_SERIAL), QString(c.serial));
    }
}

// Only a stored 1 shows as checked. A stored 2 shows unchecked and is kept on a store without a
// toggle. Toggling from 2 gives checked and stores 1, and toggling from 1 stores 0.
TEST_F(PageServiceTest, LowTemperatureBoxShowsOnlyOneAndKeepsOtherBytesUntilChanged) {
    t.Load("service-hart");  // firmware 3.15: the box is enabled
    auto* box = t.page.GetDlgItemAs<QCheckBox>(int(P::IDC_LOW_TEMP));
    ASSERT_NE(box, nullptr);
    const struct {
        uint8_t stored;
        bool checked;  // as shown
        bool toggle;
        uint8_t after;
    } cases[] = {
        {0, false, false, 0}, {1, true, false, 1}, {2, false, false, 2}, {2, false, true, 1}, {1, true, true, 0}};
    for (const auto& c : cases) {
        ps.byLowTemperature = c.stored;
        t.page.UpdatePage(1);
        EXPECT_EQ(box->isChecked(), c.checked) << int(c.stored);
        if (c.toggle) box->setChecked(!box->isChecked());
        t.page.UpdatePage(0);
        EXPECT_EQ(ps.byLowTemperature, c.after) << int(c.stored) << " toggled " << c.toggle;
    }
}

// Both counters at 0 show "---". The status text is chosen by g_nComErrorCount2 (2 gives "Error
// NAK", 1 gives "Error timeout"). An unknown value keeps the last text, while the parameter field
// follows g_nComErrorCount.
TEST_F(PageServiceTest, CommunicationErrorTexts) {
    t.Load("service-hart");
    EXPECT_EQ(Text(P::IDC_ERROR_STATUS), QString("---"));
    EXPECT_EQ(Text(P::IDC_ERROR_PARAM), QString("---"));
    g_nComErrorCount2 = 2;
    g_nComErrorCount = 17;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_ERROR_STATUS), QString("Error NAK"));
    g_nComErrorCount2 = 3;  // unknown: "Status" keeps its text, the number follows
    g_nComErrorCount = 18;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_ERROR_STATUS), QString("Error NAK"));
    EXPECT_EQ(Text(P::IDC_ERROR_PARAM), QString("18"));
    g_nComErrorCount2 = 1;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_ERROR_STATUS), QString("Error timeout"));
}

// Constructing the page alone must zero both error counters, before any load.
TEST_F(PageServiceTest, BuildingThePageClearsTheErrorCounters) {
    g_nComErrorCount = 4;
    g_nComErrorCount2 = 2;
    CPageService page;
    EXPECT_EQ(g_nComErrorCount, 0);
    EXPECT_EQ(g_nComErrorCount2, 0);
}

// The older potentiometer actuator leaves P078 and the run frames editable and titles the group
// "mit Poti". The transmitter makes P078 read-only and changes the title, and the small part-turn
// variant makes the run frames read-only.
TEST_F(PageServiceTest, EnablingRules) {
    const auto readOnly = [this](unsigned id) { return Edit(id)->isReadOnly(); };
    t.Load("service-older-poti-1.50");
    EXPECT_FALSE(readOnly(P::IDC_P078_LEFT));  // 1.xx firmware
    EXPECT_FALSE(readOnly(P::IDC_P078_RIGHT));
    EXPECT_FALSE(readOnly(P::IDC_RUN_FRAMES));
    auto* group = t.page.GetDlgItemAs<COwnStatic>(int(P::IDC_GROUP_COMMISSIONING));
    EXPECT_EQ(group->title(), QString("Inbetriebsetzung - Antrieb mit Poti"));
    t.Load("service-velor-transmitter");
    EXPECT_TRUE(readOnly(P::IDC_P078_LEFT));
    EXPECT_EQ(group->title(), QString("Inbetriebsetzung - Antrieb mit Positionsgeber"));
    g_VariantFlags.bSmallPartTurn = 1;
    t.page.UpdatePage(1);
    EXPECT_TRUE(readOnly(P::IDC_RUN_FRAMES));

    // Rule rows on the HART fixture at firmware 3.15: the reset buttons need connection and known
    // temperatures, the write needs a completely read set, and the low-temperature box and
    // process-value fields depend on the firmware.
    pagekit::RunRuleTable(
        t.page, t.doc, "service-hart",
        {
            {"3.15, connected, temperatures unknown",
             nullptr,
             {{P::IDC_LOW_TEMP, kAny, kOn},
              {P::IDC_PV_OFFSET, kAny, kOff},
              {P::IDC_PV_SLOPE, kAny, kOff},
              {P::IDC_WRITE, kAny, kOn},
              {P::IDC_RESET_MOTOR_TEMP, kAny, kOff},
              {P::IDC_RESET_ELEC_TEMP, kAny, kOff},
              {P::IDC_RESET_SWITCHING, kAny, kOn}}},
            {"temperatures known",
             [] {
                 fv.fMotorTemp = 4500;
                 fv.fElectronicsTemp = 310;
             },
             {{P::IDC_RESET_MOTOR_TEMP, kAny, kOn}, {P::IDC_RESET_ELEC_TEMP, kAny, kOn}}},
            {"not connected",
             [] {
                 fv.fMotorTemp = 4500;
                 g_nInterfaceType = 0;
             },
             {{P::IDC_RESET_MOTOR_TEMP, kAny, kOff}, {P::IDC_RESET_SWITCHING, kAny, kOff}}},
            {"set not read completely", [] { g_ParameterSet.byValidMarker = 0; }, {{P::IDC_WRITE, kAny, kOff}}},
            {"3.09 below the low-temperature option",
             [] { pagekit::SetFirmware("309999999"); },
             {{P::IDC_LOW_TEMP, kAny, kOff}}},
            {"2.99 with process-value correction",
             [] { pagekit::SetFirmware("299999999"); },
             {{P::IDC_PV_OFFSET, kAny, kOn}, {P::IDC_PV_SLOPE, kAny, kOn}}},
        });
}

// With no fault bit, the button keeps its default colour, and the load has already refreshed the
// host's fault display. Bit 0x0004 of wErrors1 turns the text red. Setting the same colour again
// reports no change.
TEST_F(PageServiceTest, HardwareFaultButtonColourAndDisplay) {
    t.Load("service-hart");
    auto* button = t.page.GetDlgItemAs<CHWFButton>(int(P::IDC_HW_FAULT));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->TextColor(), CHWFButton::DefaultTextColor());
    EXPECT_GT(host.updates, 0);  // every load refreshes an open display
    g_ParameterSet.wErrors1 |= 0x0004;
    t.page.UpdatePage(1);
    EXPECT_EQ(button->TextColor(), QColor(170, 0, 0));
    EXPECT_FALSE(button->SetTextColor(QColor(170, 0, 0)));  // unchanged: no repaint
    // Clicking the button asks the host once to show the hardware faults.
    pagekit::Click(t.page, P::IDC_HW_FAULT);
    EXPECT_EQ(host.shown, 1);
}

// Only position 16 changes from 1 to 2, so the question lists every position but shows a single "
// -> " line. After "Ja" the order is stored without dashes, and the status and electronic-unit
// bits stay as they were.
TEST_F(PageServiceTest, OrderNumberQuestionListsEveryPosition) {
    t.Load("service-hart");
    const QString stored = Order();
    const uint16_t bitsB = g_ParameterSet.wStatusBitsB = 0x0600;
    const uint16_t unit = g_ParameterSet.wElectronicUnit = uint16_t(g_ParameterSet.wElectronicUnit | 0x0003);
    Type(P::IDC_NEW_ORDER, "8QA7301-5EB00-4AB2");  // only position 16
    t.boxes.QueueAnswer(plat::IDYES);
    t.page.OnOrderNumberKillFocus();
    ASSERT_EQ(t.boxes.Shown().size(), 1u);
    const QString q = t.boxes.Shown()[0].text;
    EXPECT_EQ(q.count(" -> "), 1);
    EXPECT_TRUE(q.contains("1 -> 2\n"));
    EXPECT_TRUE(q.startsWith("Sie haben folgende Positionen der Bestellnummer geändert:\n\n8\nQ\nA\n"));
    EXPECT_TRUE(q.endsWith("\n\nMöchten Sie die Werte übernehmen?"));
    EXPECT_EQ(Order(), QString("8QA73015EB004AB2"));
    EXPECT_EQ(g_ParameterSet.wStatusBitsB, bitsB);
    EXPECT_EQ(g_ParameterSet.wElectronicUnit, unit);
    // The default cursor source is not over the write button, so leaving the field starts no job.
    EXPECT_TRUE(host.starts.empty());  // the cursor is not over "Schreiben"
    (void)stored;
}

// Positions 14 and 16 change. Because position 14 is among them, accepting clears bits 0x0600 of
// wStatusBitsB and bits 0x0003 of the electronic unit.
TEST_F(PageServiceTest, OrderNumberFieldbusChangeClearsTheOptionBits) {
    t.Load("service-hart");
    g_ParameterSet.byProfinetS2 = 0;
    g_ParameterSet.wStatusBitsB = 0x0600;
    g_ParameterSet.wElectronicUnit = 0x0003;
    // Positions 14 and 16 changed: position 14 counts although it is not the last one.
    Type(P::IDC_NEW_ORDER, "8QA7301-5EB00-4DB2");
    t.boxes.QueueAnswer(plat::IDYES);
    t.page.OnOrderNumberKillFocus();
    EXPECT_EQ(Order(), QString("8QA73015EB004DB2"));
    EXPECT_EQ(g_ParameterSet.wStatusBitsB & 0x0600, 0);
    EXPECT_EQ(g_ParameterSet.wElectronicUnit & 0x0003, 0);
}

// No change is made in any of these cases, so the field shows the stored number again with its
// dashes. A 15-character number or an unchanged number asks nothing. An S2 letter without the
// hardware shows the S2 message and is restored, and "Nein" rejects the change.
TEST_F(PageServiceTest, OrderNumberWithoutChangeOrAnswerNoShowsTheStoredOne) {
    t.Load("service-hart");
    struct Case {
        const char* typed;
        int answer;  // 0: no question expected
        bool s2Message;
    };
    const Case cases[] = {
        {"8QA7301-5EB00-4AB", 0, false},   // 15 characters
        {"8QA7301-5EB00-4AB1", 0, false},  // unchanged
        {"8QA7301-5EB00-4SB1", 0, true},   // S2 without the hardware: restored, then unchanged
        {"8QA7301-5EB00-4AB9", plat::IDNO, false},
    };
    for (const Case& c : cases) {
        t.boxes.Clear();
        if (c.answer) t.boxes.QueueAnswer(c.answer);
        Type(P::IDC_NEW_ORDER, c.typed);
        t.page.OnOrderNumberKillFocus();
        EXPECT_EQ(Text(P::IDC_NEW_ORDER), QString("8QA7301-5EB00-4AB1")) << c.typed;
        EXPECT_EQ(Order(), QString("8QA73015EB004AB1")) << c.typed;
        // The question is identified by ID 10560. It must appear only in the case that queues an
        // answer.
        EXPECT_EQ(t.boxes.WasShown(10560), c.answer != 0) << c.typed;
        const bool s2 = !t.boxes.Shown().empty() && t.boxes.Shown()[0].text.startsWith("PROFINET Systemredundanz S2");
        EXPECT_EQ(s2, c.s2Message) << c.typed;
    }
}

// The cursor source reports a point two pixels inside the write button. After "Ja" the page treats
// leaving the field as a click on "Schreiben" and, after "OK", starts the factory-data job once
// with value 0.
TEST_F(PageServiceTest, OrderNumberClickOnWriteRunsTheWrite) {
    t.Load("service-hart");
    QWidget* write = t.page.GetDlgItem(int(P::IDC_WRITE));
    const QPoint inside = write->mapTo(&t.page, QPoint(2, 2));
    t.page.SetCursorSource([inside] { return inside; });
    Type(P::IDC_NEW_ORDER, "8QA7301-5EB00-4AB2");
    t.boxes.QueueAnswer(plat::IDYES);
    t.boxes.QueueAnswer(plat::IDOK);
    t.page.OnOrderNumberKillFocus();
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0], std::make_pair(P::kJobFactoryData, 0));
    EXPECT_EQ(Text(P::IDC_NEW_ORDER), QString("8QA7301-5EB00-4AB2"));
}

// Values typed into other fields before the order number is changed and left: whatever the
// question's outcome (a number too short, "Nein", "Ja"), the fields keep what was typed, and the
// next store or "Schreiben" stores it.
TEST_F(PageServiceTest, TypedValuesSurviveTheOrderNumberQuestion) {
    struct Case {
        const char* name;
        const char* order;
        int answer;  // 0: no question
        bool write;  // followed by "Schreiben", else by a store
        const char* stored;
    };
    const Case cases[] = {
        {"short number, store", "8QA7301-5EB30-4AB", 0, false, "8QA73015EB304AB1"},
        {"short number, write", "8QA7301-5EB30-4AB", 0, true, "8QA73015EB304AB1"},
        {"Nein, store", "8QA7301-5EB30-4AB9", plat::IDNO, false, "8QA73015EB304AB1"},
        {"Nein, write", "8QA7301-5EB30-4AB9", plat::IDNO, true, "8QA73015EB304AB1"},
        {"Ja, store", "8QA7301-5EB30-4AB9", plat::IDYES, false, "8QA73015EB304AB9"},
        {"Ja, write", "8QA7301-5EB30-4AB9", plat::IDYES, true, "8QA73015EB304AB9"},
    };
    // Each case reloads the transmitter fixture with the box cleared and checks that the set
    // differs from the values about to be typed. Equal values after the store can then only come
    // from the typed text. The cursor is placed far away from the write button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Load("service-velor-transmitter");
        ps.byLowTemperature = 0;
        t.page.UpdatePage(1);
        ASSERT_EQ(Text(P::IDC_AA_OFFSET), QString::number(ps.byAaOffset));
        ASSERT_NE(ps.byAaOffset, 17);
        ASSERT_NE(ps.wAaSlope, 12000);
        host.starts.clear();
        t.boxes.Clear();
        t.page.SetCursorSource([] { return QPoint(-1000, -1000); });  // not over "Schreiben"

        Type(P::IDC_AA_OFFSET, "17");
        Type(P::IDC_AA_SLOPE, "12000");
        t.page.GetDlgItemAs<QCheckBox>(int(P::IDC_LOW_TEMP))->setChecked(true);
        Type(P::IDC_ADC_OPEN, "777");  // the transmitter's end positions
        Type(P::IDC_ADC_CLOSED, "-3");
        Type(P::IDC_NEW_ORDER, c.order);
        if (c.answer) t.boxes.QueueAnswer(c.answer);
        // Whatever the case, leaving the order field must not reload the page over the typed
        // offset, slope, box and end positions. Only the order number follows the answer.
        t.page.OnOrderNumberKillFocus();
        EXPECT_EQ(t.boxes.WasShown(10560), c.answer != 0);
        EXPECT_EQ(Order(), QString(c.stored));
        EXPECT_EQ(Text(P::IDC_AA_OFFSET), QString("17"));
        EXPECT_EQ(Text(P::IDC_AA_SLOPE), QString("12000"));
        EXPECT_TRUE(t.page.GetDlgItemAs<QCheckBox>(int(P::IDC_LOW_TEMP))->isChecked());

        // "Schreiben" needs an "OK" and must start exactly one factory-data job. The other path
        // stores through an ordinary UpdatePage(0).
        if (c.write) {
            t.boxes.QueueAnswer(plat::IDOK);
            pagekit::Click(t.page, P::IDC_WRITE);
            ASSERT_EQ(host.starts.size(), 1u);
            EXPECT_EQ(host.starts[0], std::make_pair(P::kJobFactoryData, 0));
        } else {
            t.page.UpdatePage(0);
        }
        EXPECT_EQ(ps.byAaOffset, 17);
        EXPECT_EQ(ps.wAaSlope, 12000);
        EXPECT_EQ(ps.byLowTemperature, 1);
        EXPECT_EQ(g_ServiceData.nEndPosition2, 777);
        EXPECT_EQ(g_ServiceData.nEndPosition1, -3);
        EXPECT_EQ(Text(P::IDC_AA_OFFSET), QString("17"));
        EXPECT_EQ(Text(P::IDC_AA_SLOPE), QString("12000"));
        EXPECT_TRUE(t.page.GetDlgItemAs<QCheckBox>(int(P::IDC_LOW_TEMP))->isChecked());
    }
}

// Each reset runs three times: "Nein", "Ja" with the host refusing, and "Ja" accepted. The five
// maxima may only change on the accepted start. Each button's value (0, 1 or 2) also indexes its
// display field below.
TEST_F(PageServiceTest, ResetsChangeTheSetOnlyAfterYesAndAnAcceptedStart) {
    struct Case {
        unsigned button;
        unsigned question;
        int value;
    };
    const Case cases[] = {
        {P::IDC_RESET_MOTOR_TEMP, 10580, 0}, {P::IDC_RESET_ELEC_TEMP, 10581, 1}, {P::IDC_RESET_SWITCHING, 10582, 2}};
    const auto state = [] {
        return std::make_tuple(ps.byMaxMotorTemp, fv.cMinElectronicsTemp, fv.cMaxElectronicsTemp, fv.dwMaxSwitchingRate,
                               fv.dwElectronicsTempReset);
    };
    for (const Case& c : cases) {
        // Run 0 answers "Nein", run 1 answers "Ja" against a refusing host, and run 2 answers "Ja"
        // against an accepting one.
        for (int run = 0; run < 3; ++run) {  // No, Yes but refused, Yes
            t.Load("service-hart");
            fv.fMotorTemp = 4567;       // 45 degrees
            fv.fElectronicsTemp = 312;  // 31 degrees
            t.page.UpdatePage(1);
            host.starts.clear();
            t.boxes.Clear();
            host.refuse = run == 1;
            t.boxes.QueueAnswer(run == 0 ? plat::IDNO : plat::IDYES);
            const auto before = state();
            pagekit::Click(t.page, c.button);
            EXPECT_TRUE(t.boxes.WasShown(c.question));
            if (run == 0) {
                EXPECT_TRUE(host.starts.empty());
            } else {
                ASSERT_EQ(host.starts.size(), 1u);
                EXPECT_EQ(host.starts[0], std::make_pair(P::kJobResetMaxima, c.value));
            }
            // "Nein" and a refused start must leave all five values exactly as they were.
            if (run < 2) {
                EXPECT_EQ(state(), before) << c.button << " run " << run;
                continue;
            }
            // On the accepted start the reset field takes the current reading: a motor temperature
            // of 4567 shows 45, 312 shows 31, and the switching count shows 0.
            EXPECT_NE(state(), before) << c.button;
            const unsigned shown[] = {P::IDC_MAX_MOTOR_TEMP, P::IDC_MIN_ELEC_TEMP, P::IDC_MAX_SWITCHING};
            const char* const expected[] = {"45", "31", "0"};
            EXPECT_EQ(Text(shown[c.value]), QString(expected[c.value]));
        }
    }
    host.refuse = false;
}

// A reset that does not start (a job holds the set, or "Nein") leaves the page's inputs as
// they are: what the user typed and could not store yet is stored by the next store.
TEST_F(PageServiceTest, ResetThatDoesNotStartKeepsTypedInputs) {
    // A reset blocked by a running job, or answered "Nein", starts nothing. The typed "17" stays
    // in the field and reaches the set on the next ordinary store.
    for (unsigned button : {P::IDC_RESET_MOTOR_TEMP, P::IDC_RESET_ELEC_TEMP, P::IDC_RESET_SWITCHING}) {
        for (const bool jobRuns : {true, false}) {
            SCOPED_TRACE(testing::Message() << button << (jobRuns ? " under a job" : " Nein"));
            t.Load("service-hart");
            fv.fMotorTemp = 4567;
            fv.fElectronicsTemp = 312;
            t.page.UpdatePage(1);
            ASSERT_NE(ps.byAaOffset, 17);
            host.starts.clear();
            t.boxes.Clear();
            if (!jobRuns) t.boxes.QueueAnswer(plat::IDNO);
            g_bJobActive = jobRuns ? 1 : 0;
            Type(P::IDC_AA_OFFSET, "17");
            pagekit::Click(t.page, button);
            EXPECT_TRUE(host.starts.empty());
            EXPECT_EQ(Text(P::IDC_AA_OFFSET), QString("17"));
            g_bJobActive = 0;
            t.page.UpdatePage(0);
            EXPECT_EQ(ps.byAaOffset, 17);
        }
    }
}

// A reset that starts stores the page before its job, as the factory write does: a number
// typed and not left is in the set the job starts from, limited and reported as any store
// does, and the page does not show the old value again once the reset has changed its field.
TEST_F(PageServiceTest, ResetThatStartsStoresTypedInputsFirst) {
    struct Case {
        const char* typed;
        uint8_t stored;
        bool refused;
    };
    // "17" fits and is stored silently. "300" is limited to 255 with the range message, just as a
    // plain store would do it.
    const Case cases[] = {{"17", 17, false}, {"300", 255, true}};
    for (unsigned button : {P::IDC_RESET_MOTOR_TEMP, P::IDC_RESET_ELEC_TEMP, P::IDC_RESET_SWITCHING}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << button << " typed " << c.typed);
            t.Load("service-hart");
            fv.fMotorTemp = 4567;
            fv.fElectronicsTemp = 312;
            t.page.UpdatePage(1);
            ASSERT_NE(ps.byAaOffset, c.stored);
            host.starts.clear();
            t.boxes.Clear();
            t.boxes.QueueAnswer(plat::IDYES);
            Type(P::IDC_AA_OFFSET, c.typed);
            pagekit::Click(t.page, button);
            ASSERT_EQ(host.starts.size(), 1u);
            // setAtStart is the set as it was at the moment the page asked for the job. This
            // proves the typed value was stored before the start, not after.
            EXPECT_EQ(host.setAtStart.byAaOffset, c.stored);
            EXPECT_EQ(t.boxes.WasShown(plat::IDS_RANGE_ERROR), c.refused);
            EXPECT_EQ(Text(P::IDC_AA_OFFSET), QString::number(c.stored));
            // Clearing the messages and storing again must keep the limited value and show no
            // second range message, because the field now shows what was stored.
            t.boxes.Clear();
            t.page.UpdatePage(0);
            EXPECT_EQ(ps.byAaOffset, c.stored);
            EXPECT_TRUE(t.boxes.Shown().empty());
        }
    }
}

// Cancelling the confirmation (ID 10076) starts nothing and stores nothing: P081 left keeps the
// fixture's 95. "OK" stores 101 first and has write mode 1 set before the start. A refused start
// puts the mode back to 0.
TEST_F(PageServiceTest, FactoryWriteSetsItsModeBeforeTheStart) {
    t.Load("service-hart");
    Type(P::IDC_P081_LEFT, "101");
    t.boxes.QueueAnswer(plat::IDCANCEL);
    pagekit::Click(t.page, P::IDC_WRITE);
    EXPECT_TRUE(t.boxes.WasShown(10076));
    EXPECT_TRUE(host.starts.empty());
    EXPECT_EQ(ps.byP081Left, 95);

    t.boxes.QueueAnswer(plat::IDOK);
    pagekit::Click(t.page, P::IDC_WRITE);
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.modeAtStart, 1);
    EXPECT_EQ(g_nFactoryWriteMode, 1);
    EXPECT_EQ(ps.byP081Left, 101);  // the page was stored first

    host.refuse = true;
    t.boxes.QueueAnswer(plat::IDOK);
    pagekit::Click(t.page, P::IDC_WRITE);
    EXPECT_EQ(g_nFactoryWriteMode, 0);
    host.refuse = false;
}

// The button was enabled when the page was shown; since then another actuator was connected
// and the set's marker ended: "Schreiben" asks nothing, starts nothing and turns itself off.
TEST_F(PageServiceTest, FactoryWriteRefusedOnceTheMarkerEnded) {
    // The set's marker is changed to 0xFF after the page enabled "Schreiben". A direct call must
    // show no question, start nothing, leave the mode at 0 and disable the button.
    t.Load("service-hart");
    ASSERT_TRUE(t.page.GetDlgItem(int(P::IDC_WRITE))->isEnabled());
    g_ParameterSet.byValidMarker = 0xFF;
    t.boxes.Clear();
    t.page.OnWriteFactoryData();
    EXPECT_TRUE(t.boxes.Shown().empty());
    EXPECT_TRUE(host.starts.empty());
    EXPECT_EQ(g_nFactoryWriteMode, 0);
    EXPECT_FALSE(t.page.GetDlgItem(int(P::IDC_WRITE))->isEnabled());
}

// Service mode is switched on only around this load and screenshot, and switched off again
// afterwards.
TEST_F(PageServiceTest, Screenshot) {
    g_bServiceMode = 1;
    t.Load("service-hw-info");
    t.page.show();
    pagekit::SaveScreenshot(t.page, QStringLiteral("page_172_service_hw_fault"));
    g_bServiceMode = 0;
}

// Named buttons and the box are listed with their classes, and the 28 numeric IDs are all expected
// as line edits. CHWFButton is registered before the check because the list names it as a kind.
TEST(PageServiceTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    std::vector<pagekit::ControlKind> controls = {
        {P::IDC_HW_FAULT, "CHWFButton"},          {P::IDC_WRITE, "QPushButton"},
        {P::IDC_RESET_MOTOR_TEMP, "QPushButton"}, {P::IDC_RESET_ELEC_TEMP, "QPushButton"},
        {P::IDC_RESET_SWITCHING, "QPushButton"},  {P::IDC_LOW_TEMP, "QCheckBox"},

    };
    for (unsigned id :
         {1058u, 1069u, 1068u, 1070u, 1073u, 1059u, 1062u, 1064u, 1075u, 1057u, 1074u, 1066u, 1065u, 1061u,
          1060u, 1067u, 1077u, 1078u, 1347u, 1431u, 1534u, 1079u, 1080u, 1552u, 1553u, 1691u, 1776u, 1777u})
        controls.push_back({id, "QLineEdit"});
    CHWFButton::Register();
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

}  // namespace page_service_test
