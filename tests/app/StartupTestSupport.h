#pragma once
// A start-up under test: private settings, runtime folder and language packs, the welcome
// picture replaced by a recorder, plat timers that never fire on their own, and the
// process-wide start-up state reset afterwards.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "LanguageTestSupport.h"
#include "app/ModeFlags.h"
#include "app/ParApp.h"
#include "jobs/ReadAllJob.h"
#include "link/CommState.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace testing_support {

class StartupFixture : public LanguageFixture {
protected:
    void SetUp() override {
        GuiApp();
        LanguageFixture::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        ResetGlobals();
        m_recorder = std::make_unique<plat::MessageRecorder>();
        m_app = std::make_unique<CParApp>();
        m_app->m_showWelcome = [this] { m_welcomeAfterMessages.push_back(m_recorder->Shown().size()); };
    }
    void TearDown() override {
        // A read the start handed the set to (the unattended test bench) never ran here: the
        // next test's window must not find that set as the one a running read took over.
        ReadAllJob().SetEndHook({});
        ReadAllJob().SetStateBeforeCommand(std::nullopt);
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        m_recorder.reset();
        ResetGlobals();
        EndStandingQuitRequest();
        if (m_oldRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        LanguageFixture::TearDown();
    }

    // A start-up that asks the program to end before its loop runs (ExitProgram) leaves Qt's
    // quit request standing, and in a test program that runs on, every later modal loop would
    // then end at once. An application loop that runs and ends takes the request back.
    static void EndStandingQuitRequest() {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    static void ResetGlobals() {
        g_bTestBench = g_bTestBenchLabview = g_bServiceMode = g_bUpdateBoot = 0;
        g_strTestBenchFolder.clear();
        g_strTestBenchFolder2.clear();
        g_nPortSettingStatus = 0;
        g_strCurveTempFile.clear();
        g_nComPort = 0;
        g_nComType = 0;
        g_nInterfaceType = 0;
    }

    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    plat::FakeTickClock m_clock;
    plat::ManualTimers m_timers;
    std::unique_ptr<plat::MessageRecorder> m_recorder;
    std::unique_ptr<CParApp> m_app;
    // For each welcome shown: how many message boxes had been shown before it.
    std::vector<size_t> m_welcomeAfterMessages;
};

}  // namespace testing_support
