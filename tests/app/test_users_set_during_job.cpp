// Every job that resets or replaces the set (the read command, the test bench's read-and-save,
// the read-backs of the parameter write, of the EEPROM write, which resets the set first, and of
// the service page's factory data write)
// works for the user on one value: the set as the pages showed it when the job began, a remark
// typed on "Antriebsinfo" and left but not stored yet included. A close during the job asks to
// save only when that set differs from its file, "Ja" writes exactly that set to the file the
// question named (even when the read ends while the question stands), and a job that does not
// complete gives it back to the pages.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "model/DeliveryCopies.h"
#include "model/DocumentState.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/ControlText.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "support/DrawContextRecording.h"

namespace users_set_during_job_test {

namespace {

constexpr unsigned kAskToSave = 19101;
constexpr unsigned kCancelTransfer = 10013;
constexpr const char* kOrder = "8QA75305EE204AD1";       // the actuator's, speed range E
constexpr const char* kOtherRange = "8QA75305BE204AD1";  // speed range B, which any converter drives
constexpr const char* kFirmware = "318211025";
constexpr uint64_t kWorksNumber = 1234567890123ULL;  // the actuator's

enum class Job { ReadCommand, BenchReadAndSave, Write, EepromWrite, FactoryWrite };
enum class Ending { SaveThenGoOn, SaveThenStop, Cancel, LinkLost, Completes };

const char* Name(Job j) {
    switch (j) {
        case Job::ReadCommand:
            return "read command";
        case Job::BenchReadAndSave:
            return "test bench read-and-save";
        case Job::Write:
            return "parameter write";
        case Job::EepromWrite:
            return "EEPROM write";
        case Job::FactoryWrite:
            return "factory data write";
    }
    return "";
}

const char* Name(Ending e) {
    switch (e) {
        case Ending::SaveThenGoOn:
            return "close, Ja, Nein";
        case Ending::SaveThenStop:
            return "close, Ja, Ja";
        case Ending::Cancel:
            return "cancelled";
        case Ending::LinkLost:
            return "link lost";
        case Ending::Completes:
            return "completes";
    }
    return "";
}

bool IsWrite(Job j) {
    return j == Job::Write || j == Job::EepromWrite || j == Job::FactoryWrite;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file without its last bytes, the time of the save.
QByteArray WithoutSaveTime(QByteArray bytes) {
    bytes.chop(int(sizeof(double)));
    return bytes;
}

// The offsets at which two files differ ("" when they are the same), so a failure says where.
std::string DifferingBytes(const QByteArray& a, const QByteArray& b) {
    std::string offsets;
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets += std::to_string(i) + " ";
    return offsets;
}

// Message boxes recorded and answered by their text: the save question and the transfer question
// each get their own answer, so a question that should not come takes no other's answer. While
// the save question stands, `whileAsking` runs once (the jobs' timers go on under a modal box).
class AnswersWithJobsRunning : public plat::MessageRecorder {
public:
    int Show(const plat::MessageRequest& request) override {
        MessageRecorder::Show(request);
        if (request.textId == kAskToSave) asked = request.text;
        if (request.textId == kAskToSave && whileAsking) std::exchange(whileAsking, {})();
        const auto it = answers.find(request.textId);
        return it != answers.end() ? it->second : plat::IDOK;
    }
    std::map<unsigned, int> answers;
    std::function<void()> whileAsking;
    QString asked;
};

class SaveAsAnswer : public plat::FileDialogPresenter {
public:
    SaveAsAnswer() { m_previous = plat::SetFileDialogPresenter(this); }
    ~SaveAsAnswer() override { plat::SetFileDialogPresenter(m_previous); }
    SaveAsAnswer(const SaveAsAnswer&) = delete;
    SaveAsAnswer& operator=(const SaveAsAnswer&) = delete;
    QString Run(const plat::FileDialogRequest&) override {
        ++shown;
        return answer;
    }
    QString answer;
    int shown = 0;

private:
    plat::FileDialogPresenter* m_previous = nullptr;
};

struct Case {
    Ending ending;
    bool withFile;
    bool changed;
    bool otherRange;  // the file's speed range is not the actuator's
};

class UsersSetDuringJob : public jobtest::JobTest, public testing::WithParamInterface<Job> {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_bPendingWrite = 0;
        g_nFactoryWriteMode = 0;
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

    CParView* View() const { return m_frame->GetParView(); }
    QWidget* Remarks() const {
        CParDialog* page = GetPage(kTabAntriebsinfo);
        return page ? page->GetDlgItem(CPageAntriebsinfo::IDC_REMARKS) : nullptr;
    }
    QString FilePath() const { return m_dir.filePath(QStringLiteral("own.ste")); }
    QString ChosenPath() const { return m_dir.filePath(QStringLiteral("chosen.ste")); }

    static sim::SimActuator::Config ActuatorConfig(uint16_t converterPower) {
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        config.worksNumber = config.secondWorksNumber = kWorksNumber;
        config.converterPower = converterPower;
        return config;
    }

    // A fresh main window on the user's set, saved as it stands (in a file of its own, or as a
    // new set with nothing to lose); then, when `changed`, a remark typed on the first page and
    // left, not stored yet.
    void NewFrameWithUserSet(const Case& c) {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        doc->OnNewDocument();  // nothing of the case before: no path, the reset set
        QFile::remove(FilePath());
        QFile::remove(ChosenPath());
        m_frame = std::make_unique<CMainFrame>(doc.get());
        m_frame->show();
        frame_jobs::RegisterFrameJobs(*doc);
        const char* order = c.otherRange ? kOtherRange : kOrder;
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(order[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = kWorksNumber;
        g_ParameterSet.byValidMarker = kValidMarker;
        g_bReadFromActuator = 0;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
        StoreActuatorTag(QStringLiteral("EIGEN"));
        // The actuator as it left the factory, its converter the one its order number names.
        Configure(ActuatorConfig(g_ParameterSet.wConverterClass));
        View()->OnUpdate(nullptr, 1);
        if (c.withFile) {
            ASSERT_TRUE(doc->OnSaveDocument(FilePath()));
            ASSERT_TRUE(m_frame->OpenDocumentFile(FilePath()));
        } else {
            View()->OnUpdate(nullptr, 0);
            doc->SetModifiedFlag(false);
        }
        if (c.changed) TypeRemark();
    }
    void TypeRemark() {
        ASSERT_TRUE(Remarks());
        plat::SetControlText(Remarks(), QStringLiteral("Ventil 7 neu"));
    }

    // The user's set as the pages show it, as a file holds it: the pages store as the job's start
    // stores them (a write applies the pages' limits to a set kept as its file gave it), then the
    // set goes back to what it was, and the pages show what they showed.
    QByteArray UsersSetFile(Job job, const Case& c) {
        const ReadSnapshot shown = ReadSnapshot::Take();
        if (IsWrite(job))
            View()->StorePagesBeforeSending();
        else
            View()->OnUpdate(nullptr, 0);
        const QString path = m_dir.filePath(QStringLiteral("expected.ste"));
        EXPECT_TRUE(doc->WriteStateFile(path, DocumentState::Take()));
        shown.Restore();
        if (IsWrite(job)) {
            View()->OnUpdate(nullptr, 1);
            if (c.changed) TypeRemark();
        }
        return WithoutSaveTime(FileBytes(path));
    }
    // The set in the globals, as a file holds it.
    QByteArray CurrentSetFile() {
        const QString path = m_dir.filePath(QStringLiteral("current.ste"));
        EXPECT_TRUE(doc->WriteStateFile(path, DocumentState::Take()));
        return WithoutSaveTime(FileBytes(path));
    }

    void Start(Job job) {
        switch (job) {
            case Job::ReadCommand:
                ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
                break;
            case Job::BenchReadAndSave:
                View()->StartReadAndSave();
                break;
            case Job::Write:
                ASSERT_TRUE(m_frame->Router().Execute(ID_WRITE_PARAMETERS));
                break;
            case Job::EepromWrite:
                ASSERT_TRUE(m_frame->Router().Execute(ID_EEPROM_WRITE));
                break;
            case Job::FactoryWrite:
                // As the service page starts it.
                ASSERT_TRUE(View()->StartJob(CWriteJobs::kJobFactoryData, 0));
                break;
        }
    }
    void Advance() { m_timers.Advance(clock, 20); }
    // Runs the job into the read that replaces the set, and some way into that read.
    void RunIntoTheRead() {
        for (int i = 0; i < 60000 && CJobDispatcher::IsBusy() && !ReadAllJob().IsRunning(); ++i) Advance();
        ASSERT_TRUE(ReadAllJob().IsRunning());
        const size_t target = dev->RequestCount() + 40;
        for (int i = 0; i < 20000 && dev->RequestCount() < target && CJobDispatcher::IsBusy(); ++i) Advance();
        ASSERT_TRUE(ReadAllJob().IsRunning());
    }
    void RunToEnd() {
        for (int i = 0; i < 60000 && (CJobDispatcher::IsBusy() || ReadAllJob().StateBeforeRead()); ++i) Advance();
        ASSERT_FALSE(CJobDispatcher::IsBusy());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
    AnswersWithJobsRunning m_answers;  // in force over the fixture's recorder
};

}  // namespace

TEST_P(UsersSetDuringJob, TheCloseSavesAndTheJobGivesBackTheSetThePagesShowedAtItsStart) {
    const Job job = GetParam();
    for (const Ending ending :
         {Ending::SaveThenGoOn, Ending::SaveThenStop, Ending::Cancel, Ending::LinkLost, Ending::Completes})
        for (const bool withFile : {true, false})
            for (const bool changed : {true, false})
                for (const bool otherRange : {false, true}) {
                    const Case c{ending, withFile, changed, otherRange};
                    SCOPED_TRACE(testing::Message()
                                 << Name(job) << ", " << Name(ending) << (withFile ? ", a file" : ", no file")
                                 << (changed ? ", changed" : ", unchanged")
                                 << (otherRange ? ", another speed range" : ", the actuator's speed range"));
                    NewFrameWithUserSet(c);
                    const QByteArray fileBefore = FileBytes(FilePath());
                    const QByteArray users = UsersSetFile(job, c);
                    SaveAsAnswer saveAs;
                    saveAs.answer = ChosenPath();

                    Start(job);
                    RunIntoTheRead();
                    if (HasFatalFailure()) return;
                    m_answers.Clear();
                    const bool closes = ending == Ending::SaveThenGoOn || ending == Ending::SaveThenStop ||
                                        (ending == Ending::Completes && changed);
                    const bool asksToSave = closes && changed;
                    bool closedAtOnce = false;
                    m_answers.answers = {{kAskToSave, plat::IDYES},
                                         {kCancelTransfer, ending == Ending::SaveThenStop ? plat::IDYES : plat::IDNO}};
                    if (closes) {
                        if (ending == Ending::Completes) m_answers.whileAsking = [this] { RunToEnd(); };
                        closedAtOnce = m_frame->close();
                        std::vector<unsigned> asked;
                        if (asksToSave) asked.push_back(kAskToSave);
                        if (ending != Ending::Completes) asked.push_back(kCancelTransfer);
                        EXPECT_EQ(m_answers.ShownIds(), asked);
                    } else if (ending == Ending::Cancel) {
                        g_bAbortRequested = 1;
                    } else if (ending == Ending::LinkLost) {
                        sim::SimActuator::Config silent = dev->GetConfig();
                        silent.fault = sim::FaultMode::Silence;
                        silent.faultAfter = 0;
                        silent.faultCount = 1000000;
                        Configure(silent);
                    }
                    RunToEnd();
                    for (int i = 0; i < 100 && m_frame->isVisible(); ++i) Advance();

                    // What the close wrote, and where: the user's set, into the file the question
                    // named; nothing at all when the question was not asked.
                    const QString named = withFile ? FilePath() : ChosenPath();
                    EXPECT_EQ(saveAs.shown, asksToSave && !withFile ? 1 : 0);
                    if (asksToSave) {
                        if (withFile) {
                            EXPECT_TRUE(m_answers.asked.contains(QStringLiteral("own.ste")));
                        }
                        EXPECT_EQ(DifferingBytes(WithoutSaveTime(FileBytes(named)), users), "");
                    } else {
                        EXPECT_TRUE(FileBytes(FilePath()) == fileBefore);
                        EXPECT_FALSE(QFile::exists(ChosenPath()));
                    }
                    const bool completes = ending == Ending::SaveThenGoOn || ending == Ending::Completes;
                    EXPECT_EQ(LastOutcomeOfJob(1).result, completes ? kJobDone : kJobFailed);
                    EXPECT_EQ(!m_frame->isVisible(),
                              ending == Ending::SaveThenStop || (ending == Ending::Completes && closes));
                    EXPECT_EQ(closedAtOnce, ending == Ending::Completes && closes);
                    if (completes) {
                        // The actuator's set (the read-back of a parameter write finds the tag
                        // it wrote; the factory data hold no tag).
                        const bool sentTag = job == Job::Write || job == Job::EepromWrite;
                        EXPECT_EQ(ActuatorTagText(),
                                  sentTag ? QStringLiteral("EIGEN") : QStringLiteral("SIM VELOR 01"));
                        continue;
                    }
                    // The job did not complete: the user's set is back, in the pages as well.
                    EXPECT_EQ(DifferingBytes(CurrentSetFile(), users), "");
                    EXPECT_EQ(ActuatorTagText(), QStringLiteral("EIGEN"));
                    if (changed) {
                        EXPECT_EQ(plat::GetControlText(Remarks()), QStringLiteral("Ventil 7 neu"));
                    }
                    // Saved by the close, it is the file's set now.
                    if (asksToSave) {
                        EXPECT_FALSE(doc->HasUnsavedChanges());
                    }
                }
}

// A print or a text export taken while the job's read fills the set (neither command waits for
// the job) shows the user's set, never a half-read one, and leaves the read's set to the read.
TEST_P(UsersSetDuringJob, APrintOrATextExportDuringTheReadShowsTheUsersSet) {
    const Job job = GetParam();
    NewFrameWithUserSet(Case{Ending::Completes, true, false, false});
    const auto exported = [this](const char* name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(doc->SaveDocumentAscii(path), 1);
        return FileBytes(path);
    };
    const auto printed = [] {
        plat::RecordingDrawContext dc;
        DrawDataSheet(dc);
        QStringList texts;
        for (const plat::DrawOp& op : dc.Texts()) texts << op.text;
        return texts;
    };
    QByteArray exportBefore, usersSet;
    QStringList printBefore;
    const auto look = [&] {
        exportBefore = exported("before.txt");
        printBefore = printed();
        usersSet = CurrentSetFile();
    };
    // A write stores the pages as it starts; its set is the user's until the read-back.
    if (!IsWrite(job)) look();
    Start(job);
    if (IsWrite(job)) look();
    RunIntoTheRead();
    if (HasFatalFailure()) return;
    const QByteArray readsSet = CurrentSetFile();
    // A write's read-back finds the set the write sent: only a read of the actuator's own set shows
    // the difference.
    if (!IsWrite(job)) {
        ASSERT_NE(readsSet, usersSet) << "the read has not changed the set yet";
    }
    EXPECT_EQ(DifferingBytes(exported("during.txt"), exportBefore), "");
    EXPECT_EQ(printed(), printBefore);
    EXPECT_EQ(DifferingBytes(CurrentSetFile(), readsSet), "") << "the read's own set changed";
    RunToEnd();
    EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
}

INSTANTIATE_TEST_SUITE_P(EveryJobThatReplacesTheSet, UsersSetDuringJob,
                         testing::Values(Job::ReadCommand, Job::BenchReadAndSave, Job::Write, Job::EepromWrite,
                                         Job::FactoryWrite),
                         [](const testing::TestParamInfo<Job>& info) {
                             switch (info.param) {
                                 case Job::ReadCommand:
                                     return std::string("ReadCommand");
                                 case Job::BenchReadAndSave:
                                     return std::string("BenchReadAndSave");
                                 case Job::Write:
                                     return std::string("WriteReadBack");
                                 case Job::EepromWrite:
                                     return std::string("EepromWriteReadBack");
                                 case Job::FactoryWrite:
                                     return std::string("FactoryWriteReadBack");
                             }
                             return std::string();
                         });

}  // namespace users_set_during_job_test

#endif
