// File New (57600) in the main window: the new-data-set dialog answers through the parameter
// view, which builds a new set, keeps the parameters with the new order number, or reads the
// actuator.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <functional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "dialogs/DatenSatz.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ReadAllJob.h"
#include "model/DocumentState.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageTable.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace newset_frame_test {

namespace {

constexpr unsigned kWrongOrderNumber = 10011;
constexpr unsigned kAskToSave = 19101;
const QString kOld = QStringLiteral("8QA50100CA000AA1");
const QString kTyped = QStringLiteral("8QA50100CA000AA0");
const QString kDefault = QStringLiteral("8QA73305DE027CA1");

QString OrderNumber() {
    return FixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber));
}

// Records every box; the save question is answered "No", everything else with OK.
class Boxes : public plat::MessagePresenter {
public:
    Boxes() : m_previous(plat::SetMessagePresenter(this)) {}
    ~Boxes() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        ids.push_back(request.textId);
        return request.textId == kAskToSave ? plat::IDNO : plat::IDOK;
    }
    bool Shown(unsigned id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    std::vector<unsigned> ids;

private:
    plat::MessagePresenter* m_previous;
};

class NewSetFrame : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_hadReadJob = g_JobDispatcher.HasJob(CReadAllJob::kJobId);
        g_JobDispatcher.RegisterJob(CReadAllJob::kJobId, [this](unsigned) { ++m_readTicks; });
        m_frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override {
        m_frame.reset();
        ReadAllJob().SetEndHook({});
        if (!m_hadReadJob) g_JobDispatcher.RegisterJob(CReadAllJob::kJobId, {});
        g_JobDispatcher.ResetState();
        FrameTest::TearDown();
    }
    // A set with the tag "ALT" and order number kOld, loaded into the pages.
    void PrepareSet() {
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), kOld);
        StoreActuatorTag(QStringLiteral("ALT"));
        m_frame->GetParView()->OnUpdate(nullptr, 1);
        m_readTicks = 0;
    }
    // Runs File New with `act` working the dialog.
    void FileNew(std::function<void(CDatenSatz&)> act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDatenSatz*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            seen = true;
            act(*dlg);
        });
        EXPECT_TRUE(m_frame->Router().Execute(ID_FILE_NEW));
        EXPECT_TRUE(seen);
    }
    static void Click(CDatenSatz& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }

    std::unique_ptr<CMainFrame> m_frame;
    bool m_hadReadJob = false;
    int m_readTicks = 0;
};

TEST_F(NewSetFrame, TheThreeChoicesAndCancel) {
    struct Case {
        const char* name;
        int radio;  // 0: Cancel
        QString typed;
        QString orderNumber;  // afterwards
        bool tagKept, message;
        int readTicks;
    };
    const Case cases[] = {
        {"new set from a valid number", CDatenSatz::IDC_RADIO_NEW, kTyped, kTyped, false, false, 0},
        {"new set from a wrong number", CDatenSatz::IDC_RADIO_NEW, QStringLiteral("8QA7"), kDefault, false, true, 0},
        {"keep the parameters", CDatenSatz::IDC_RADIO_KEEP, kTyped, kTyped, true, false, 0},
        {"keep with a wrong number", CDatenSatz::IDC_RADIO_KEEP, kDefault, kOld, true, true, 0},
        {"read the actuator", CDatenSatz::IDC_RADIO_READ, QStringLiteral("x"), kOld, false, false, 1},
        {"cancel", 0, kTyped, kOld, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareSet();
        Boxes boxes;
        FileNew([&c](CDatenSatz& dlg) {
            const int edit =
                c.radio == CDatenSatz::IDC_RADIO_KEEP ? CDatenSatz::IDC_EDIT_KEEP : CDatenSatz::IDC_EDIT_NEW;
            dlg.SetDlgItemText(edit, c.typed);
            if (c.radio) Click(dlg, c.radio);
            Click(dlg, c.radio ? plat::IDOK : plat::IDCANCEL);
        });
        EXPECT_EQ(OrderNumber(), c.orderNumber);
        EXPECT_EQ(ActuatorTagText() == QStringLiteral("ALT"), c.tagKept) << ActuatorTagText().toStdString();
        EXPECT_EQ(boxes.Shown(kWrongOrderNumber), c.message);
        EXPECT_EQ(m_readTicks, c.readTicks);
        ReadAllJob().SetEndHook({});
        g_JobDispatcher.ResetState();
    }
}

}  // namespace

// A VELOR set's own order number never passes the dialog's rules, the one it proposes included:
// OK with the parameters kept shows the message and leaves the set, its number and what was
// decoded from it, as it was; nothing counts as changed.
TEST_F(NewSetFrame, KeptParametersKeepTheirOwnNumberWhenItIsRefused) {
    const QString velor = QStringLiteral("8QA75305EE204AD1");
    PrepareSet();
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), velor);
    m_frame->GetParView()->OnUpdate(nullptr, 1);
    m_frame->GetParView()->OnUpdate(nullptr, 0);
    m_frame->GetDocument()->SetModifiedFlag(false);
    const DocumentState before = DocumentState::Take();
    Boxes boxes;
    FileNew([](CDatenSatz& dlg) {
        Click(dlg, CDatenSatz::IDC_RADIO_KEEP);
        Click(dlg, plat::IDOK);
    });
    EXPECT_EQ(boxes.ids, std::vector<unsigned>{kWrongOrderNumber});
    EXPECT_EQ(OrderNumber(), velor);
    // What the number gives the set (the variant, the converter class, the torque limit) too.
    EXPECT_EQ(g_ParameterSet.wConverterClass, before.set.wConverterClass);
    EXPECT_EQ(g_ParameterSet.byMaxTorquePercent, before.set.byMaxTorquePercent);
    EXPECT_EQ(std::memcmp(&g_VariantFlags, &before.flags, sizeof before.flags), 0);
    EXPECT_TRUE(m_frame->GetDocument()->HoldsSetOf(before));
    m_frame->GetParView()->OnUpdate(nullptr, 0);
    EXPECT_FALSE(m_frame->GetDocument()->HasUnsavedChanges());
    EXPECT_EQ(m_readTicks, 0);
}

// A set opened from a file, then "Neu": a choice that makes a new set leaves no file's name in
// the window's title (the task bar shows the same), and the close's question calls the set
// "Unbenannt"; the parameters kept with a new order number stay the file's.
TEST_F(NewSetFrame, ANewSetNamesNoFileInTheTitle) {
    const QString programTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");
    struct Case {
        const char* name;
        int radio;
        bool fileKept;
    };
    const Case cases[] = {
        {"new set from an order number", CDatenSatz::IDC_RADIO_NEW, false},
        {"read the actuator", CDatenSatz::IDC_RADIO_READ, false},
        {"keep the parameters", CDatenSatz::IDC_RADIO_KEEP, true},
    };
    QTemporaryDir files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareSet();
        {
            Boxes boxes;  // the set before is not saved
            const QString path = files.filePath(QStringLiteral("alt.ste"));
            ASSERT_TRUE(m_frame->GetDocument()->OnSaveDocument(path));
            ASSERT_TRUE(m_frame->OpenDocumentFile(path));
            ASSERT_EQ(m_frame->windowTitle(), QStringLiteral("alt.ste - COM-TORVA"));
            FileNew([&c](CDatenSatz& dlg) {
                dlg.SetDlgItemText(
                    c.radio == CDatenSatz::IDC_RADIO_KEEP ? CDatenSatz::IDC_EDIT_KEEP : CDatenSatz::IDC_EDIT_NEW,
                    kTyped);
                Click(dlg, c.radio);
                Click(dlg, plat::IDOK);
            });
        }
        // The read stands where it began (its job is not run here): the set is the new one.
        ReadAllJob().SetEndHook({});
        ReadAllJob().SetStateBeforeCommand(std::nullopt);
        g_JobDispatcher.ResetState();
        g_bComBusy = 0;
        EXPECT_EQ(m_frame->windowTitle(), c.fileKept ? QStringLiteral("alt.ste - COM-TORVA") : programTitle);
        EXPECT_EQ(m_frame->GetDocumentPath().isEmpty(), !c.fileKept);

        // An edit, then the close: its question names the set as the title does.
        auto* project = qobject_cast<QLineEdit*>(GetPage(0)->GetDlgItem(CPageAntriebsinfo::IDC_PROJECT));
        ASSERT_NE(project, nullptr);
        project->setText(QStringLiteral("Geändert"));
        plat::MessageRecorder messages;
        messages.QueueAnswer(plat::IDCANCEL);
        EXPECT_FALSE(m_frame->close());
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].text, c.fileKept ? QStringLiteral("Änderungen in alt.ste speichern?")
                                                       : QStringLiteral("Änderungen in Unbenannt speichern?"));
    }
}

// The number typed for a new set belongs to the new set: the old set is offered for saving
// with its own number, and keeps it when the user cancels the question.
TEST_F(NewSetFrame, CancelledSaveQuestionKeepsTheOldSetWithItsOwnNumber) {
    PrepareSet();
    m_frame->GetParView()->OnUpdate(nullptr, 0);
    plat::MessageRecorder boxes;
    boxes.QueueAnswer(plat::IDCANCEL);
    FileNew([](CDatenSatz& dlg) {
        dlg.SetDlgItemText(CDatenSatz::IDC_EDIT_NEW, kTyped);
        Click(dlg, CDatenSatz::IDC_RADIO_NEW);
        Click(dlg, plat::IDOK);
    });
    EXPECT_TRUE(boxes.WasShown(kAskToSave));
    EXPECT_EQ(OrderNumber(), kOld);
    EXPECT_EQ(m_readTicks, 0);
}

}  // namespace newset_frame_test
