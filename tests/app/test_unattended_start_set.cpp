// The unattended read's delivery copy does not depend on timing: every run starts the read
// from the reset set, whether the window's first focus change (the welcome picture taking the
// focus makes the navigation view's tag field store the pages) comes before the read's first
// telegram or after it, and whether a telegram has to be sent again.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFocusEvent>

#include "StartupTestSupport.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ReadAllJob.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/Paths.h"
#include "sim/actuator/SimSerialPort.h"

namespace unattended_start_set_test {

using testing_support::StartupFixture;

namespace {

constexpr int kRemarksOffset = 284;
constexpr int kTimeTableOffsets[] = {440, 479};  // five 16-bit words each
// A request of the register walk, well after the handshake and the compatibility word.
constexpr int kFaultyRequest = 30;

// The offset of the first byte that differs, -1 when the two are the same.
int FirstDifference(const QByteArray& a, const QByteArray& b) {
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

enum class FocusMoves { BeforeFirstTelegram, AfterReadStarted };

struct RunCase {
    const char* name;
    FocusMoves focus;
    bool retriedRead;
};

class UnattendedStartSet : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        CRegistryAcc::SetLanId(7);
        // The copy's date is the read's: the same minute for every run.
        ReadAllJob().SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6)); });
    }
    void TearDown() override {
        ReadAllJob().SetClock({});
        QDirIterator it(m_out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) plat::SetReadOnly(it.next(), false);
        StartupFixture::TearDown();
    }

    // What the welcome picture does to the main window: the tag field of the navigation view
    // loses the focus.
    void MoveFocusAway() {
        CMainFrame* frame = m_app->GetMainFrame();
        ASSERT_TRUE(frame && frame->GetInfoView());
        QWidget* tag = frame->GetInfoView()->GetDlgItem(CInfoView::IDC_TAG);
        ASSERT_TRUE(tag);
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(tag, &out);
    }

    // One unattended run of a fresh program; returns the bytes of its first delivery copy.
    QByteArray RunOnce(const RunCase& c, int run) {
        // A fresh process: the set as static storage leaves it.
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        g_DataSetDate = DataSetDate{};
        g_nPollPeriod = 0;
        const QString folder = m_out.filePath(QStringLiteral("run%1").arg(run));
        CRegistryAcc::SetPruefstandPfad(folder + "/eins");
        CRegistryAcc::SetPruefstandPfad2(folder + "/zwei");

        sim::SimActuator::Config config;
        if (c.retriedRead) {
            config.fault = sim::FaultMode::BadCheckByte;
            config.faultAfter = kFaultyRequest;
            config.faultCount = 1;
        }
        auto actuator = std::make_shared<sim::SimActuator>(std::move(config));
        sim::SimPortInstallation port = sim::InstallSimPort(actuator, 5);

        if (m_app) m_app->ExitInstance();
        ResetGlobals();
        m_app = std::make_unique<CParApp>();
        m_app->m_showWelcome = [this, &c] {
            // The welcome picture runs a loop of its own: on a busy machine the read's timers
            // may be served before the focus moves.
            if (c.focus == FocusMoves::AfterReadStarted) m_timers.Advance(m_clock, 50);
            MoveFocusAway();
        };
        testing::internal::CaptureStderr();
        const bool started = m_app->InitInstance({"-PRUEFSTANDLABVIEW", "-COMPORT=5"});
        for (int i = 0; started && !m_app->ExitRequested() && i < 20000; ++i) m_timers.Advance(m_clock, 50);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started && m_app->ExitRequested()) << c.name << "\n" << errors;
        EXPECT_EQ(m_app->ExitCode(), 0) << c.name << "\n" << errors;

        if (c.retriedRead) {
            // The faulty answer was to a read of the walk, and that read went out again.
            const std::vector<sim::RequestRecord> log = actuator->Requests();
            EXPECT_GT(log.size(), size_t(kFaultyRequest + 1)) << c.name;
            if (log.size() > size_t(kFaultyRequest + 1)) {
                EXPECT_EQ(log[kFaultyRequest].command, 0x1000) << c.name;
                EXPECT_EQ(log[kFaultyRequest + 1].command, log[kFaultyRequest].command) << c.name;
                EXPECT_EQ(log[kFaultyRequest + 1].number, log[kFaultyRequest].number) << c.name;
            }
        }

        QFile copy(folder + "/eins/Ste 123456/1234567890123_Ausliefer_a.ste");
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly)) << c.name << ": " << copy.fileName().toStdString();
        return copy.readAll();
    }

    QTemporaryDir m_out;
};

TEST_F(UnattendedStartSet, EveryRunDeliversTheSameCopyFromTheResetSet) {
    const RunCase cases[] = {
        {"focus moves before the first telegram", FocusMoves::BeforeFirstTelegram, false},
        {"the read's timers run first", FocusMoves::AfterReadStarted, false},
        {"a read answered with a bad check byte", FocusMoves::BeforeFirstTelegram, true},
        {"timers first and a retried read", FocusMoves::AfterReadStarted, true},
    };
    QByteArray reference;
    int run = 0;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray copy = RunOnce(c, run++);
        ASSERT_GT(copy.size(), 490);
        // Members the read does not fill keep the reset set's values.
        EXPECT_EQ(copy.mid(kRemarksOffset, 3), QByteArray("--\0", 3));
        for (int offset : kTimeTableOffsets)
            for (int i = 0; i < 5; ++i) {
                const auto* p = reinterpret_cast<const uint8_t*>(copy.constData()) + offset + 2 * i;
                EXPECT_EQ(p[0] | (p[1] << 8), 300) << "offset " << offset + 2 * i;
            }
        if (reference.isEmpty())
            reference = copy;
        else
            EXPECT_EQ(FirstDifference(copy, reference), -1);
    }
}

}  // namespace

}  // namespace unattended_start_set_test
