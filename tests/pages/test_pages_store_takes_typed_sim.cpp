// The main window against the simulated actuator: a value typed into a page and never left
// reaches the set, the file and the actuator as leaving the field with Tab brings it there,
// whatever stores the pages: "Parameter schreiben" from the toolbar, a save, a tab change.

#include "app/FrameJobsSupport.h"
#include "jobs/ReadAllJob.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "PageTestKit.h"
#include "TypedStoreScenes.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "jobs/JobResult.h"
#include "pages/EinstellungenRules.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageSwOptionen.h"
#include "pages/PageTable.h"
#include "platform/GuiTestApp.h"
#include "support/FileDialogScript.h"

namespace pages_store_takes_typed_sim_test {

namespace {

using Written = std::map<uint16_t, uint32_t>;

enum class Trigger { LeftByTabThenStore, LeftByTabThenWrite, Write, Save, TabChange };

const char* Name(Trigger t) {
    switch (t) {
        case Trigger::LeftByTabThenStore:
            return "left by Tab, then stored";
        case Trigger::LeftByTabThenWrite:
            return "left by Tab, then Parameter schreiben";
        case Trigger::Write:
            return "Parameter schreiben without leaving";
        case Trigger::Save:
            return "save without leaving";
        default:
            return "tab change without leaving";
    }
}

struct Outcome {
    pagekit::SetSnapshot set;
    std::vector<QString> messages;
    std::optional<Written> written;  // for the writes
};

class PagesStoreTakesTypedSim : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_bPendingWrite = 0;
        ASSERT_TRUE(m_files.isValid());
        m_frame = std::make_unique<CMainFrame>(doc.get());
        frame_jobs::RegisterFrameJobs(*doc);
        // A read stamps the set with its time; the runs compared here must not straddle a minute.
        ReadAllJob().SetClock([] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4)); });
    }
    void TearDown() override {
        ReadAllJob().SetClock({});
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        JobTest::TearDown();
    }
    CParView& View() { return *m_frame->GetParView(); }
    QLineEdit* Edit(int tab, unsigned id) const { return GetPage(tab)->GetDlgItemAs<QLineEdit>(int(id)); }

    // The fixture as the window shows it, on `tab`, with an actuator of the set's identity.
    void Load(std::string_view fixture, int tab, const std::function<void()>& setup = nullptr) {
        Load(typedstore::Scene{std::string(fixture), std::string(fixture), setup}, tab);
    }
    void Load(const typedstore::Scene& scene, int tab) {
        typedstore::Apply(*doc, scene);
        g_ParameterSet.byValidMarker = kValidMarker;
        sim::SimActuator::Config config;
        config.orderNumber = QString::fromUtf16(g_ParameterSet.szOrderNumber, 16).toStdString();
        config.firmware = QString::fromUtf16(g_ParameterSet.szFirmwareVersion, 9).toStdString();
        config.worksNumber = config.secondWorksNumber = g_ParameterSet.nWorksNumber;
        config.converterPower = g_ParameterSet.wConverterClass;
        // The fieldbus hardware of the set: the write asks nothing about it.
        config.banks[sim::kBankCommon][0x0B] = g_ParameterSet.wStatusBitsB;
        config.banks[sim::kBankCommon][0x09] = g_ParameterSet.wElectronicUnit;
        Configure(config);
        View().OnUpdate(nullptr, 1);
        View().SelectPage(tab, 0);
        m_frame->UpdateCommandUI();
        messages.Clear();
        dev->ClearLog();
    }

    // The loaded set goes to the actuator as it is, without a message.
    bool WritesWithoutQuestion() {
        if (!m_frame->Router().Execute(ID_WRITE_PARAMETERS)) return false;
        int passes = 0;
        while (CJobDispatcher::IsBusy() && ++passes < 60000) m_timers.Advance(clock, 20);
        return !CJobDispatcher::IsBusy() && LastOutcomeOfJob(CWriteJobs::kJobWrite).result == kJobDone &&
               messages.Shown().empty();
    }

    // `done`: the actuator takes the set (else the store before the write is what counts).
    Written WriteToActuator(bool done = true) {
        EXPECT_TRUE(m_frame->Router().Execute(ID_WRITE_PARAMETERS));
        int passes = 0;
        while (CJobDispatcher::IsBusy() && ++passes < 60000) m_timers.Advance(clock, 20);
        EXPECT_FALSE(CJobDispatcher::IsBusy());
        if (done) {
            EXPECT_EQ(LastOutcomeOfJob(CWriteJobs::kJobWrite).result, kJobDone);
        }
        Written w;
        for (const sim::RequestRecord& r : dev->Requests())
            if (r.command == 0x2000) w[r.number] = r.value;
        return w;
    }

    Outcome Run(const typedstore::Scene& fixture, int tab, unsigned id, const QString& text, Trigger trigger) {
        Load(fixture, tab);
        QLineEdit* edit = Edit(tab, id);
        EXPECT_NE(edit, nullptr);
        if (!edit) return {};
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->textEdited(text);
        Outcome o;
        switch (trigger) {
            case Trigger::LeftByTabThenStore:
                LeaveByTab(edit);
                View().OnUpdate(nullptr, 0);
                break;
            case Trigger::LeftByTabThenWrite: {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(edit, &out);
                o.written = WriteToActuator();
                break;
            }
            case Trigger::Write:
                o.written = WriteToActuator();
                break;
            case Trigger::Save: {
                plat::FileDialogScript dialogs;
                dialogs.QueueAnswer(m_files.filePath(QStringLiteral("saved%1.ste").arg(m_saves++)));
                EXPECT_TRUE(m_frame->DoSave(true));
                break;
            }
            case Trigger::TabChange:
                View().GetTabCtrl()->setCurrentIndex(tab == kTabAntriebsinfo ? kTabEinstellungen : kTabAntriebsinfo);
                break;
        }
        o.set = pagekit::SetSnapshot::Take();
        for (const plat::MessageRequest& r : messages.Shown()) o.messages.push_back(r.text);
        return o;
    }

    // Types `text` as the user does (the edit has the focus and is modified).
    QLineEdit* Type(int tab, unsigned id, const QString& text) {
        QLineEdit* edit = Edit(tab, id);
        EXPECT_NE(edit, nullptr) << id;
        if (!edit) return nullptr;
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->textEdited(text);
        return edit;
    }
    static void LeaveByTab(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    std::vector<unsigned> MessageIds() const { return messages.ShownIds(); }

    // What the edit shows after the user typed `text` and left with Tab.
    QString LeftText(const typedstore::Scene& fixture, int tab, unsigned id, const QString& text) {
        Load(fixture, tab);
        QLineEdit* edit = Edit(tab, id);
        if (!edit) return {};
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->textEdited(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        return edit->text();
    }

    // Every trigger against leaving by Tab: the same set, the same messages, and the writes
    // send the same registers.
    void ExpectAllTriggersAgree(const typedstore::Scene& fixture, int tab, unsigned id, const QString& text) {
        SCOPED_TRACE(::testing::Message()
                     << "edit " << id << " under " << fixture.name << ", typed " << text.toStdString());
        // Leaving by Tab gives what the set holds and what a write sends; a write reads the
        // actuator back into the set, so written sets are compared among themselves.
        const Outcome left = Run(fixture, tab, id, text, Trigger::LeftByTabThenStore);
        const Outcome leftWritten = Run(fixture, tab, id, text, Trigger::LeftByTabThenWrite);
        EXPECT_EQ(leftWritten.messages, left.messages);
        for (Trigger t : {Trigger::Write, Trigger::Save, Trigger::TabChange}) {
            SCOPED_TRACE(Name(t));
            const Outcome o = Run(fixture, tab, id, text, t);
            const Outcome& reference = o.written ? leftWritten : left;
            EXPECT_EQ(pagekit::ChangedMembers(reference.set, o.set), std::vector<std::string>());
            EXPECT_EQ(o.messages, left.messages);
            if (o.written) {
                EXPECT_EQ(*o.written, *leftWritten.written);
            }
        }
    }

    QTemporaryDir m_files;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
    int m_saves = 0;
};

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool Typable(CParDialog& page, int id) {
    auto* e = page.GetDlgItemAs<QLineEdit>(id);
    return e && e->isEnabled() && !e->isReadOnly() && e->isVisibleTo(page.TemplateRoot()) &&
           e->focusPolicy() != Qt::NoFocus;
}

// Every edit with a leave handler of every page, under the first fixture that lets the user
// type into it, below, inside and above its limits.
TEST_F(PagesStoreTakesTypedSim, EveryTriggerStoresAndWritesWhatLeavingStores) {
    int edits = 0, cases = 0;
    const std::vector<typedstore::Scene> scenes = typedstore::Scenes();
    for (int tab = kTabAntriebsinfo; tab <= kTabService; ++tab) {
        CParDialog* page = GetPage(tab);
        if (!page || !page->IsWindow()) continue;
        const std::vector<int> ids = page->KillFocusIds();
        std::map<int, const typedstore::Scene*> fixtureOf;
        for (const typedstore::Scene& scene : scenes) {
            Load(scene, tab);
            std::vector<int> offered;
            for (int id : ids)
                if (!fixtureOf.count(id) && Typable(*page, id)) offered.push_back(id);
            // Only a set the actuator takes without a question shows what a write sends.
            if (offered.empty() || !WritesWithoutQuestion()) continue;
            for (int id : offered) fixtureOf[id] = &scene;
        }
        for (int id : ids) EXPECT_TRUE(fixtureOf.count(id)) << "tab " << tab << ": no fixture types into " << id;
        for (const auto& [id, fixture] : fixtureOf) {
            ++edits;
            // The limits as leaving the field shows them; inside is their middle.
            const QString below = QStringLiteral("-5"), above = QStringLiteral("99999");
            const auto low = Number(LeftText(*fixture, tab, unsigned(id), below));
            const auto high = Number(LeftText(*fixture, tab, unsigned(id), above));
            const QString inside = low && high ? QString::number((*low + *high) / 2.0, 'g', 6) : QStringLiteral("1");
            for (const QString& text : {below, inside, above}) {
                ++cases;
                ExpectAllTriggersAgree(*fixture, tab, unsigned(id), text);
            }
        }
    }
    std::printf("[ figures  ] %d edits, %d cases x 4 triggers\n", edits, cases);
    EXPECT_GT(edits, 0);
}

// Typed and written from the toolbar without leaving the field: gearbox values arrive inside
// their limits, a free speed and Kp as typed or limited, never as before.
TEST_F(PagesStoreTakesTypedSim, TypedValuesArriveAtTheActuatorLimited) {
    using E = CPageEinstellungen;
    using S = CPageSwOptionen;
    const struct Case {
        const char* fixture;
        int tab;
        unsigned id;
        const char* typed;
        std::function<int()> member;
        int expected;
        uint16_t reg;  // 0: compared with the write of the untouched set instead
        int regValue;
    } cases[] = {
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_MAX_INPUT, "0",
         [] { return int(g_ParameterSet.wAddGearboxMaxInputSpeed); }, 1, 567, 1},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_MAX_INPUT, "5000",
         [] { return int(g_ParameterSet.wAddGearboxMaxInputSpeed); }, 1000, 567, 1000},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_RATIO, "0",
         [] { return int(g_ParameterSet.nAddGearboxRatio); }, 100, 564, 100},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_RATIO, "250",
         [] { return int(g_ParameterSet.nAddGearboxRatio); }, 10000, 564, 10000},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_FACTOR, "0",
         [] { return int(g_ParameterSet.nAddGearboxFactor); }, 10, 0, 0},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_MAX_OUTPUT, "99999999",
         [] { return int(g_ParameterSet.nAddGearboxMaxOutput); }, 50000, 0, 0},
        {"valve-A-gearbox1-3.18", kTabEinstellungen, einstellungen::IDC_GEAR_TRAVEL, "0",
         [] { return int(g_ParameterSet.nTurnsPerStroke); }, 1, 0, 0},
        // A type F positioning time of 16 s (8 s at 1000 1/min) is 500 1/min; it was 333.
        {"valve-F-free-speeds-3.16", kTabEinstellungen, E::IDC_SPEED_EDIT_CLOSE, "16",
         [] { return int(g_ParameterSet.wSpeedClose); }, 500, 0, 0},
        // A free speed of the characteristic (250 before).
        {"sw-speed-curve-free-3.17", kTabSwOptionen, S::kSpeedEditIds[0], "500",
         [] { return int(g_ParameterSet.wParam636[0]); }, 500, 0, 0},
        // Kp is stored x 2, inside 0..100.
        {"sw-proc-ctrl-2.66", kTabSwOptionen, S::IDC_GAIN, "300", [] { return int(g_ParameterSet.sProcCtrlGain); }, 200,
         185, 200},
        {"sw-proc-ctrl-2.66", kTabSwOptionen, S::IDC_GAIN, "-5", [] { return int(g_ParameterSet.sProcCtrlGain); }, 0,
         185, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fixture << ", " << c.id << " typed " << c.typed);
        Load(c.fixture, c.tab);
        const int before = c.member();
        const Written untouched = WriteToActuator();
        Load(c.fixture, c.tab);
        Type(c.tab, c.id, QString::fromLatin1(c.typed));
        const Written typed = WriteToActuator();
        EXPECT_EQ(c.member(), c.expected);
        EXPECT_NE(c.member(), before);
        if (c.reg) {
            ASSERT_TRUE(typed.count(c.reg));
            EXPECT_EQ(typed.at(c.reg), uint32_t(int32_t(c.regValue)));
        } else {
            EXPECT_NE(typed, untouched) << "the typed value went out";
        }
    }
}

// Type F on "SW-Funktionen": a positioning time typed into the characteristic is stored as
// "Armatur" stores it for the same actuator, shown again as "Armatur" shows it, and a time
// outside the bounds of the type gets the range message.
TEST_F(PagesStoreTakesTypedSim, TypeFCharacteristicTakesPositioningTimesAsTheValvePage) {
    using E = CPageEinstellungen;
    using S = CPageSwOptionen;
    constexpr unsigned kRangeMessage = 61447;
    for (char letter : {'M', 'N', 'S'}) {  // 8, 22, 45 s at 1000 1/min
        const std::string order = std::string("8QF73015") + letter + "B004AE1";
        const auto typeF = [&] {
            pagekit::SetOrderNumber(order.c_str());
            doc->DecodeOrderNumber();
            g_ParameterSet.bySpeedValueMode = 1;
        };
        // The bounds of the type as "Armatur" has them: at them, between, and outside.
        Load("sw-speed-curve-free-3.17", kTabEinstellungen, typeF);
        const auto* valvePage = static_cast<CPageEinstellungen*>(GetPage(kTabEinstellungen));
        const double lower = valvePage->SpeedDisplay().lower, upper = valvePage->SpeedDisplay().upper;
        ASSERT_TRUE(lower > 0 && upper > lower) << letter;
        const struct {
            double time;
            bool outside;
        } times[] = {{lower, false},    {(lower + upper) / 2, false},
                     {upper, false},    {lower * 1.3, false},
                     {lower / 2, true}, {upper * 2, true}};
        for (const auto& typed : times) {
            const QString text = QString::number(typed.time, 'g', 4);
            SCOPED_TRACE(order + " typed " + text.toStdString());
            // "Armatur": typed, left with Tab, written.
            Load("sw-speed-curve-free-3.17", kTabEinstellungen, typeF);
            LeaveByTab(Type(kTabEinstellungen, E::IDC_SPEED_EDIT_CLOSE, text));
            const Written valve = WriteToActuator();
            const uint16_t valveSpeed = g_ParameterSet.wSpeedClose;
            const QString valveShown = Edit(kTabEinstellungen, E::IDC_SPEED_EDIT_CLOSE)->text();
            // "SW-Funktionen": typed, written from the toolbar without leaving.
            Load("sw-speed-curve-free-3.17", kTabSwOptionen, typeF);
            ASSERT_TRUE(g_VariantFlags.bPartTurnF);
            ASSERT_TRUE(Typable(*GetPage(kTabSwOptionen), int(S::kSpeedEditIds[0])));
            Type(kTabSwOptionen, S::kSpeedEditIds[0], text);
            const Written sw = WriteToActuator();
            EXPECT_EQ(g_ParameterSet.wParam636[0], valveSpeed);
            EXPECT_EQ(sw.at(231), valve.at(100)) << "the same speed code goes out";
            EXPECT_EQ(Edit(kTabSwOptionen, S::kSpeedEditIds[0])->text(), valveShown);
            const std::vector<unsigned> shown = MessageIds();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), kRangeMessage), typed.outside ? 1 : 0);
            // Shown again after a reload of the set.
            View().OnUpdate(nullptr, 1);
            EXPECT_EQ(Edit(kTabSwOptionen, S::kSpeedEditIds[0])->text(), valveShown);
        }
    }
}

// Types F and G take the closing direction from the order number where its 12th character
// fixes it, at every store: there the choice is not offered. Elsewhere a choice survives a
// tab change, a save and a write.
TEST_F(PagesStoreTakesTypedSim, ClosingDirectionOfTypesFAndGIsFixedOrKept) {
    using E = CPageEinstellungen;
    for (const char* fixture : {"type-F-2.32", "type-G-3.10"}) {
        for (char structure : {'0', '2', '4', '6', '1', '3'}) {
            for (Trigger trigger : {Trigger::TabChange, Trigger::Save, Trigger::Write}) {
                SCOPED_TRACE(::testing::Message()
                             << fixture << ", 12th character " << structure << ", " << Name(trigger));
                const auto setup = [&] {
                    QString order = QString::fromUtf16(g_ParameterSet.szOrderNumber, 16);
                    order[11] = QLatin1Char(structure);
                    pagekit::SetOrderNumber(order.toLatin1().constData());
                    doc->DecodeOrderNumber();
                };
                Load(fixture, kTabEinstellungen, setup);
                auto* combo = GetPage(kTabEinstellungen)->GetDlgItemAs<QComboBox>(int(E::IDC_CLOSING_DIRECTION));
                ASSERT_NE(combo, nullptr);
                const bool fixed = structure == '0' || structure == '2' || structure == '4' || structure == '6';
                const int byOrder = structure == '0' || structure == '4' ? 1 : 0;
                if (fixed) {
                    EXPECT_FALSE(combo->isEnabled());
                    EXPECT_EQ(g_ParameterSet.wStructureCode1 & 1, byOrder);
                    EXPECT_EQ(combo->currentIndex(), byOrder);
                    continue;
                }
                if (!combo->isEnabled()) continue;  // not offered on this variant at all
                const int chosen = 1 - (g_ParameterSet.wStructureCode1 & 1);
                combo->setCurrentIndex(chosen);
                Q_EMIT combo->activated(chosen);
                switch (trigger) {
                    case Trigger::Save: {
                        plat::FileDialogScript dialogs;
                        dialogs.QueueAnswer(m_files.filePath(QStringLiteral("dir%1.ste").arg(m_saves++)));
                        EXPECT_TRUE(m_frame->DoSave(true));
                        break;
                    }
                    case Trigger::Write:
                        // The simulated actuator is of type A: the write stores the pages,
                        // then refuses the set of another speed range.
                        WriteToActuator(false);
                        break;
                    default:
                        View().GetTabCtrl()->setCurrentIndex(kTabAntriebsinfo);
                        View().GetTabCtrl()->setCurrentIndex(kTabEinstellungen);
                        break;
                }
                View().OnUpdate(nullptr, 0);
                View().OnUpdate(nullptr, 1);
                EXPECT_EQ(g_ParameterSet.wStructureCode1 & 1, chosen);
                EXPECT_EQ(combo->currentIndex(), chosen);
            }
        }
    }
}

}  // namespace

}  // namespace pages_store_takes_typed_sim_test

#endif
