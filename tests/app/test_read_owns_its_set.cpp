// A read owns the set it fills, from the command to its end, for the read command and the test
// bench's read-and-save alike: the close's save writes the user's set (the one from before the
// read) from a copy, whatever the Save As dialog's event loop lets the read do meanwhile; the
// read that completes holds exactly what an undisturbed read holds; a read that does not
// complete gives the user's set back; the save question judges the user's set, not the half
// filled one.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "model/DeliveryCopies.h"
#include "model/DocumentState.h"
#include "pages/ActuatorTag.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"

namespace read_owns_its_set_test {

namespace {

constexpr unsigned kAskToSave = 19101;
constexpr unsigned kCancelTransfer = 10013;
constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

enum class Start { ReadCommand, BenchReadAndSave };

const char* Name(Start s) {
    return s == Start::ReadCommand ? "read command" : "test bench read-and-save";
}

// The Save As dialog: while it stands, its event loop lets the jobs' timers run.
class StandingSaveDialog : public plat::FileDialogPresenter {
public:
    StandingSaveDialog() { m_previous = plat::SetFileDialogPresenter(this); }
    ~StandingSaveDialog() override { plat::SetFileDialogPresenter(m_previous); }
    StandingSaveDialog(const StandingSaveDialog&) = delete;
    StandingSaveDialog& operator=(const StandingSaveDialog&) = delete;

    QString Run(const plat::FileDialogRequest&) override {
        ++shown;
        if (whileOpen) whileOpen();
        return answer;
    }

    std::function<void()> whileOpen;
    QString answer;  // empty: cancelled
    int shown = 0;

private:
    plat::FileDialogPresenter* m_previous = nullptr;
};

// What a read leaves in the globals, byte for byte, and the test bench's delivery copy it wrote.
struct ReadResult {
    QByteArray set, flags, date, copy;
    bool operator==(const ReadResult&) const = default;
};

template <class T>
QByteArray Bytes(const T& value) {
    return QByteArray(reinterpret_cast<const char*>(&value), int(sizeof value));
}

// The ".ste" files under `folder` (the bench writes its copies into a subfolder).
QStringList SteFilesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, {QStringLiteral("*.ste")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReadOwnsItsSet : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_bPendingWrite = 0;
        Configure(ActuatorConfig());
        // The set's date and the file's save time come from a clock that stands still.
        const auto fixed = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30)); };
        ReadAllJob().SetClock(fixed);
        doc->SetClock(fixed);
        SetDeliveryFolders(m_dir.filePath(QStringLiteral("bench1")), m_dir.filePath(QStringLiteral("bench2")));
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        ReadAllJob().SetClock({});
        SetDeliveryFolders(QString(), QString());
        JobTest::TearDown();
    }

    // A fresh main window on a new document, holding the user's set: a set of its own, with or
    // without a file, changed since it was last saved unless told otherwise.
    void NewFrameWithUserSet(bool withFile, bool changed = true) {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        doc->SetPathName(QString());  // the document outlives the windows: no path of a case before
        m_frame = std::make_unique<CMainFrame>(doc.get());
        m_frame->show();
        frame_jobs::RegisterFrameJobs(*doc);
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(kOrder[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = 9876543210987ULL;
        g_ParameterSet.byValidMarker = kValidMarker;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
        StoreActuatorTag(QStringLiteral("EIGEN"));
        m_frame->GetParView()->OnUpdate(nullptr, 1);
        if (withFile) {
            ASSERT_TRUE(doc->OnSaveDocument(FilePath()));
            ASSERT_TRUE(m_frame->OpenDocumentFile(FilePath()));
        }
        if (!changed) return;
        // A change the user made and has not saved.
        StoreActuatorTag(QStringLiteral("GEAENDERT"));
        doc->SetModifiedFlag();
        m_frame->GetParView()->OnUpdate(nullptr, 1);
    }
    // The user's set as a file holds it.
    QByteArray UserSetFile() {
        const QString path = m_dir.filePath(QStringLiteral("expected.ste"));
        EXPECT_TRUE(doc->WriteStateFile(path, DocumentState::Take()));
        return FileBytes(path);
    }
    static sim::SimActuator::Config ActuatorConfig() {
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        return config;
    }
    QString FilePath() const { return m_dir.filePath(QStringLiteral("own.ste")); }
    QString ChosenPath() const { return m_dir.filePath(QStringLiteral("chosen.ste")); }

    QString BenchFolder() const { return m_dir.filePath(QStringLiteral("bench1")); }
    void StartRead(Start start) {
        m_copiesBefore = SteFilesUnder(BenchFolder());
        if (start == Start::ReadCommand)
            ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
        else
            m_frame->GetParView()->StartReadAndSave();
    }
    // Lets the read run until `requests` more requests reached the actuator (or it ended).
    void RunRequests(size_t requests) {
        const size_t target = dev->RequestCount() + requests;
        for (int i = 0; i < 20000 && dev->RequestCount() < target && (CJobDispatcher::IsBusy() || i == 0); ++i)
            m_timers.Advance(clock, 20);
    }
    void RunToEnd() {
        for (int i = 0; i < 60000 && (CJobDispatcher::IsBusy() || ReadAllJob().StateBeforeRead()); ++i)
            m_timers.Advance(clock, 20);
        ASSERT_FALSE(CJobDispatcher::IsBusy());
    }
    ReadResult CurrentResult() const {
        QStringList copies = SteFilesUnder(BenchFolder());
        for (const QString& old : m_copiesBefore) copies.removeOne(old);
        const QByteArray copy = copies.size() == 1 ? FileBytes(copies.front()) : QByteArray::number(copies.size());
        return {Bytes(g_ParameterSet), Bytes(g_VariantFlags), Bytes(g_DataSetDate), copy};
    }
    ReadResult UndisturbedRead(Start start, bool withFile) {
        NewFrameWithUserSet(withFile);
        StartRead(start);
        RunToEnd();
        EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
        return CurrentResult();
    }

    QTemporaryDir m_dir;
    QStringList m_copiesBefore;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

}  // namespace

// A close during the read, "Ja" to saving the changed set: the file gets the user's set, never
// one the read has half filled, however long the Save As dialog stands and whether the read ends
// under it; the read goes on with its own set and ends as an undisturbed read ends. "Ja" to the
// transfer question instead stops the read, which gives the user's set back, now saved.
TEST_F(ReadOwnsItsSet, TheClosesSaveWritesTheUsersSetAndTheReadEndsUndisturbed) {
    enum class Dialog { None, Answered, Cancelled };
    struct Case {
        const char* name;
        bool withFile;
        Dialog dialog;
        bool readEndsUnderDialog;
        bool stopTransfer;  // "Ja" to the transfer question
        bool saved, transferAsked, closes;
    };
    const Case cases[] = {
        {"own file", true, Dialog::None, false, false, true, true, false},
        {"own file, transfer stopped", true, Dialog::None, false, true, true, true, true},
        {"Save As answered", false, Dialog::Answered, false, false, true, true, false},
        {"Save As answered, transfer stopped", false, Dialog::Answered, false, true, true, true, true},
        {"Save As cancelled", false, Dialog::Cancelled, false, false, false, false, false},
        {"read ends under Save As, answered", false, Dialog::Answered, true, false, true, false, true},
        {"read ends under Save As, cancelled", false, Dialog::Cancelled, true, false, false, false, false},
    };
    for (const Start start : {Start::ReadCommand, Start::BenchReadAndSave}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(start) << ": " << c.name);
            const ReadResult undisturbed = UndisturbedRead(start, c.withFile);
            EXPECT_EQ(undisturbed.copy.size() > 1, start == Start::BenchReadAndSave);

            NewFrameWithUserSet(c.withFile);
            const QByteArray userFile = UserSetFile();
            const DocumentState user = DocumentState::Take();
            QFile::remove(ChosenPath());
            StandingSaveDialog dialog;
            dialog.answer = c.dialog == Dialog::Answered ? ChosenPath() : QString();
            dialog.whileOpen = [&] {
                if (c.readEndsUnderDialog)
                    RunToEnd();
                else
                    RunRequests(150);
            };

            StartRead(start);
            RunRequests(40);
            ASSERT_TRUE(CJobDispatcher::IsBusy());
            messages.Clear();
            messages.QueueAnswer(plat::IDYES);  // save the changes
            if (c.transferAsked) messages.QueueAnswer(c.stopTransfer ? plat::IDYES : plat::IDNO);
            const bool closedAtOnce = m_frame->close();
            EXPECT_EQ(dialog.shown, c.dialog == Dialog::None ? 0 : 1);
            std::vector<unsigned> asked{kAskToSave};
            if (c.transferAsked) asked.push_back(kCancelTransfer);
            EXPECT_EQ(messages.ShownIds(), asked);
            const QString savedPath = c.withFile ? FilePath() : ChosenPath();
            if (c.saved)
                EXPECT_TRUE(FileBytes(savedPath) == userFile);
            else
                EXPECT_FALSE(QFile::exists(savedPath));

            messages.Clear();
            RunToEnd();
            for (int i = 0; i < 100 && m_frame->isVisible() && c.closes; ++i) m_timers.Advance(clock, 20);
            EXPECT_EQ(!m_frame->isVisible(), c.closes);
            EXPECT_EQ(closedAtOnce, c.closes && !c.stopTransfer);
            EXPECT_TRUE(messages.ShownIds().empty());
            if (c.stopTransfer) {
                // The user's set is back, and it is the saved file's.
                EXPECT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
                EXPECT_TRUE(Bytes(g_ParameterSet) == Bytes(user.set));
                EXPECT_EQ(ActuatorTagText(), QStringLiteral("GEAENDERT"));
                EXPECT_FALSE(doc->HasUnsavedChanges());
                EXPECT_EQ(CurrentResult().copy, QByteArray("0"));  // no delivery copy
            } else {
                EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
                EXPECT_TRUE(CurrentResult() == undisturbed);
                EXPECT_EQ(ActuatorTagText(), QStringLiteral("SIM VELOR 01"));
            }
        }
    }
}

// A read that does not complete gives the user's set back, with the flag that says where it
// came from: the bench's read as the read command's.
TEST_F(ReadOwnsItsSet, AReadThatDoesNotCompleteGivesTheUsersSetBack) {
    enum class Ending { Cancelled, GivesUp };
    for (const Start start : {Start::ReadCommand, Start::BenchReadAndSave}) {
        for (const Ending ending : {Ending::Cancelled, Ending::GivesUp}) {
            SCOPED_TRACE(testing::Message()
                         << Name(start) << (ending == Ending::Cancelled ? ": cancelled" : ": gives up"));
            NewFrameWithUserSet(true);
            sim::SimActuator::Config config = ActuatorConfig();
            if (ending == Ending::GivesUp) {
                config.fault = sim::FaultMode::Silence;
                config.faultAfter = 40;
                config.faultCount = 100000;
            }
            Configure(config);
            g_bReadFromActuator = 1;
            const DocumentState user = DocumentState::Take();

            StartRead(start);
            RunRequests(40);
            ASSERT_TRUE(CJobDispatcher::IsBusy());
            if (ending == Ending::Cancelled) g_bAbortRequested = 1;
            RunToEnd();

            EXPECT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
            EXPECT_TRUE(Bytes(g_ParameterSet) == Bytes(user.set));
            EXPECT_TRUE(Bytes(g_VariantFlags) == Bytes(user.flags));
            EXPECT_EQ(ActuatorTagText(), QStringLiteral("GEAENDERT"));
            EXPECT_EQ(g_bReadFromActuator, 1);
            EXPECT_EQ(g_bLoadedFromFile, user.loadedFromFile);
            EXPECT_EQ(doc->GetPathName(), FilePath());
            EXPECT_TRUE(SteFilesUnder(BenchFolder()).isEmpty());
        }
    }
}

// The close's question during a read is about the user's set: a file nobody changed (a tab
// change stores nothing new) is not offered for saving, however the read has filled the set so
// far; a changed one is.
TEST_F(ReadOwnsItsSet, TheSaveQuestionDuringAReadJudgesTheUsersSet) {
    for (const Start start : {Start::ReadCommand, Start::BenchReadAndSave}) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(testing::Message() << Name(start) << (changed ? ": changed" : ": unchanged"));
            NewFrameWithUserSet(true, changed);
            m_frame->GetParView()->OnSelchangeTab(false);

            StartRead(start);
            RunRequests(60);
            ASSERT_TRUE(CJobDispatcher::IsBusy());
            m_frame->GetParView()->OnSelchangeTab(false);
            messages.Clear();
            if (changed) messages.QueueAnswer(plat::IDNO);  // the changes: not saved
            messages.QueueAnswer(plat::IDNO);               // the transfer goes on
            EXPECT_FALSE(m_frame->close());
            std::vector<unsigned> asked{kCancelTransfer};
            if (changed) asked.insert(asked.begin(), kAskToSave);
            EXPECT_EQ(messages.ShownIds(), asked);
            RunToEnd();
            EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
        }
    }
}

}  // namespace read_owns_its_set_test

#endif
