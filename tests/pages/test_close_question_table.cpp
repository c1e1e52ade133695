// The close's save question over every input of every page, in plain and in service mode:
// each input changed as the user changes it, then the close: the question comes exactly when
// a field the ".ste" file holds differs from the set the document was last clean with. The
// fields are compared member by member through the field table, beside the writer, so a field
// the file image left out, or a change the close did not judge, shows here.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "PageTestKit.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "jobs/JobDispatcher.h"
#include "model/DocumentState.h"
#include "model/FirmwareNumber.h"
#include "model/MemberAccess.h"
#include "model/ParDoc.h"
#include "model/SteLayout.h"
#include "pages/PageTable.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/SpinButton.h"
#include "support/FileDialogScript.h"
#include "support/ManualTimers.h"

namespace test_close_question_table {

namespace {

constexpr unsigned kAskToSave = 19101;

// Answers the save question with Cancel (the window stays for the next case) and every other
// box with its default; notes whether the question came.
class CloseAnswers : public plat::MessagePresenter {
public:
    CloseAnswers() : m_previous(plat::SetMessagePresenter(this)) {}
    ~CloseAnswers() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        if (request.textId == kAskToSave) {
            asked = true;
            return plat::IDCANCEL;
        }
        return plat::DefaultAnswer(request.flags);
    }
    bool asked = false;

private:
    plat::MessagePresenter* m_previous;
};

// ---- the file's fields, compared member by member ----

bool TravelPairB(const ParameterSet& ps) {
    const char16_t c = ps.szOrderNumber[14];
    return c == u'J' || c == u'K' || c == u'L';
}

uint64_t EncodedBits(const SteField& f, uint64_t raw) {
    switch (SteEncWidth(f.enc)) {
        case 1:
            return raw & 0xFFu;
        case 2:
            return raw & 0xFFFFu;
        default:
            return raw & 0xFFFFFFFFu;
    }
}

// The value element `i` of field `f` has in a file of `s`.
uint64_t FileValue(const SteField& f, int i, const DocumentState& s) {
    const void* member = SteMemberAddress(f, i, s.set, s.flags, s.date);
    switch (f.rule) {
        case SteRule::Correction98:
            return GenerationCorrectionOf(s.set);
        case SteRule::Ofs611:
            return s.set.bOfs611Unset && i >= 2 ? 0 : LoadMember(member, f.memberWidth);
        case SteRule::StepCode:  // the tail holds the speed itself
        case SteRule::WorksHigh:
        case SteRule::WorksLow:
            return LoadMember(member, f.memberWidth);
        default:
            return EncodedBits(f, LoadMember(member, f.memberWidth));
    }
}

// The first field of the file whose value differs between the two states ("" when none).
std::string DifferingFileField(const DocumentState& a, const DocumentState& b) {
    const bool fullCounters = FirmwareNumberOf(b.set.szFirmwareVersion) >= FirmwareThreshold(317) ||
                              FirmwareNumberOf(a.set.szFirmwareVersion) >= FirmwareThreshold(317);
    for (const SteField& f : SteFields()) {
        if (f.owner == SteOwner::None || f.rule == SteRule::LegacyWord) continue;
        if (f.rule == SteRule::FullCounter && !fullCounters) continue;
        if ((f.rule == SteRule::PairA && TravelPairB(b.set) && TravelPairB(a.set)) ||
            (f.rule == SteRule::PairB && !TravelPairB(b.set) && !TravelPairB(a.set)))
            continue;
        // Characters too: the file keeps the low byte of each (the encoding's width).
        for (int i = 0; i < f.count; ++i)
            if (FileValue(f, i, a) != FileValue(f, i, b)) return std::string(f.name) + "[" + std::to_string(i) + "]";
    }
    return {};
}

// ---- the inputs of a page and how the user changes them ----

enum class Kind { Edit, List, Check, Spin, Button };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Edit:
            return "edit";
        case Kind::List:
            return "list";
        case Kind::Check:
            return "check";
        case Kind::Spin:
            return "spin";
        default:
            return "button";
    }
}

struct Input {
    int tab;
    int id;
    Kind kind;
};

std::vector<Input> InputsOf(int tab, CParDialog& page) {
    std::vector<Input> inputs;
    for (QWidget* w : page.findChildren<QWidget*>()) {
        const int id = w->property("ctrlId").toInt();
        if (id <= 0) continue;
        if (qobject_cast<QLineEdit*>(w))
            inputs.push_back({tab, id, Kind::Edit});
        else if (qobject_cast<QComboBox*>(w))
            inputs.push_back({tab, id, Kind::List});
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            inputs.push_back({tab, id, Kind::Check});
        else if (qobject_cast<plat::CSpinButtonCtrl*>(w))
            inputs.push_back({tab, id, Kind::Spin});
        else if (auto* b = qobject_cast<QPushButton*>(w); b && !b->isCheckable())
            inputs.push_back({tab, id, Kind::Button});
    }
    return inputs;
}

// Another text of the kind the input holds: a number one up, another character at the end.
QString OtherText(const QLineEdit& edit) {
    const QString text = edit.text();
    bool number = false;
    const double v = text.toDouble(&number);
    if (number) {
        const qsizetype dot = text.indexOf(u'.');
        return QString::number(v + 1, 'f', dot < 0 ? 0 : int(text.size() - dot - 1));
    }
    if (text.isEmpty()) return QStringLiteral("7");
    QString other = text;
    if (edit.maxLength() > 0 && other.size() >= edit.maxLength()) other.chop(1);
    return other + (text.endsWith(u'Z') ? u'Y' : u'Z');
}

// The user's change of the input; false when it takes none (disabled, hidden, read-only).
bool ChangeAsTheUser(CParDialog& page, const Input& in) {
    QWidget* w = page.GetDlgItem(in.id);
    if (!w || !w->isEnabled() || !w->isVisibleTo(&page)) return false;
    switch (in.kind) {
        case Kind::Edit: {
            auto* edit = static_cast<QLineEdit*>(w);
            if (edit->isReadOnly()) return false;
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            edit->insert(OtherText(*edit));  // as typed: the edit's signals and limits
            return true;
        }
        case Kind::List: {
            auto* list = static_cast<QComboBox*>(w);
            if (list->count() < 2) return false;
            const int index = (list->currentIndex() + 1) % list->count();
            list->setCurrentIndex(index);
            emit list->activated(index);
            return true;
        }
        case Kind::Check:
        case Kind::Button:
            static_cast<QAbstractButton*>(w)->click();
            return true;
        case Kind::Spin: {
            auto* spin = static_cast<plat::CSpinButtonCtrl*>(w);
            return spin->Step(1) || spin->Step(-1);
        }
    }
    return false;
}

// ---- the window ----

class CloseQuestionTable : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        CRegistryAcc::SetPath(m_files.path());
        g_bTestBenchLabview = 0;
    }
    void TearDown() override {
        m_frame.reset();
        g_bServiceMode = 0;
        FrameTest::TearDown();
    }

    void OpenWindow(bool serviceMode) {
        g_bServiceMode = serviceMode ? 1 : 0;
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
    }
    CParView& View() { return *m_frame->GetParView(); }
    CParDoc& Doc() { return *m_frame->GetDocument(); }

    // The pages show `set`, the document is clean with it; returns the clean state.
    DocumentState ShowClean(const DocumentState& set, int tab) {
        set.Restore();
        View().OnUpdate(nullptr, 1);
        View().SelectPage(tab, 0);
        View().OnUpdate(nullptr, 0);
        Doc().SetModifiedFlag(false);
        return DocumentState::Take();
    }

    // Every input of every page of the window, each changed on `set`, then the close asked.
    // Returns how many changes reached the file.
    int RunTable(const std::string& setName, const DocumentState& set) {
        std::vector<Input> inputs;
        const int tabs = View().GetTabCtrl()->count();
        for (int tab = 0; tab < tabs; ++tab)
            if (CParDialog* page = GetPage(tab); page && page->IsWindow())
                for (const Input& in : InputsOf(tab, *page)) inputs.push_back(in);
        EXPECT_GT(inputs.size(), 300u);

        // A dialog a button opens is taken with OK as it stands (the time-control dialog writes
        // the set itself), a file dialog is cancelled; no window timer fires, so a job a button
        // starts never runs.
        QTimer modalGuard;
        QObject::connect(&modalGuard, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (qobject_cast<QFileDialog*>(dialog))
                dialog->reject();  // no file is chosen
            else if (dialog)
                dialog->accept();
        });
        modalGuard.start(0);
        plat::ManualTimers timers;
        plat::FileDialogScript fileDialogs;  // cancelled

        int reached = 0;
        for (const Input& in : inputs) {
            SCOPED_TRACE(::testing::Message()
                         << setName << ", tab " << in.tab << ", " << KindName(in.kind) << " " << in.id);
            const DocumentState clean = ShowClean(set, in.tab);
            CParDialog& page = *GetPage(in.tab);
            CloseAnswers answers;
            if (!ChangeAsTheUser(page, in)) continue;
            if (CJobDispatcher::IsBusy()) {
                // A button that started a job (a reset, a command to the actuator): the close
                // during a job is another question's.
                g_JobDispatcher.ResetState();
                g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
                continue;
            }
            const bool closed = m_frame->SaveModified();
            const std::string differs = DifferingFileField(clean, DocumentState::Take());
            EXPECT_EQ(answers.asked, !differs.empty()) << "file field that differs: " << differs;
            EXPECT_EQ(closed, !answers.asked);
            if (!differs.empty()) ++reached;
        }
        set.Restore();
        return reached;
    }

    QTemporaryDir m_files;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(CloseQuestionTable, PlainModeAsksExactlyWhenTheFileDiffers) {
    OpenWindow(false);
    ASSERT_EQ(View().GetTabCtrl()->count(), kTabService);
    Doc().OnNewDocument();
    EXPECT_GT(RunTable("new set", DocumentState::Take()), 50);
    pagekit::ApplyFixture(Doc(), "advanced-3.18-profibus2-analog");
    EXPECT_GT(RunTable("advanced 3.18", DocumentState::Take()), 50);
}

TEST_F(CloseQuestionTable, ServiceModeAsksExactlyWhenTheFileDiffers) {
    OpenWindow(true);
    ASSERT_EQ(View().GetTabCtrl()->count(), kTabService + 1);
    Doc().OnNewDocument();
    EXPECT_GT(RunTable("new set", DocumentState::Take()), 50);
    pagekit::ApplyFixture(Doc(), "service-hart");
    EXPECT_GT(RunTable("service hart", DocumentState::Take()), 50);
}

// The low-temperature box of the service page: ticked and closed, the close asks, also after
// the set was given back beneath the page once (a store taken back), which left the page
// remembering the tick as stored.
TEST_F(CloseQuestionTable, LowTemperatureTickedInServiceModeIsOffered) {
    constexpr int kLowTemp = 10744;
    OpenWindow(true);
    Doc().OnNewDocument();
    const DocumentState set = DocumentState::Take();
    for (bool givenBack : {false, true}) {
        SCOPED_TRACE(givenBack ? "after a store taken back" : "plain");
        ShowClean(set, kTabService);
        auto* box = GetPage(kTabService)->GetDlgItemAs<QAbstractButton>(kLowTemp);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        box->click();
        if (givenBack) {
            const DocumentState before = DocumentState::Take();
            View().OnUpdate(nullptr, 0);
            before.Restore();
        }
        CloseAnswers answers;
        EXPECT_FALSE(m_frame->SaveModified());
        EXPECT_TRUE(answers.asked);
        EXPECT_EQ(g_ParameterSet.byLowTemperature, 1);
        EXPECT_TRUE(box->isChecked());
    }
}

}  // namespace

}  // namespace test_close_question_table
