#pragma once
// Shared pieces of the main-frame tests: a private settings folder per test and a clean
// program state (no job, no link, empty parameter set).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"

namespace frame_test {

// Points the settings at a fresh folder for the lifetime of the object.
class ScopedSettings {
public:
    ScopedSettings() : m_old(qgetenv("XDG_CONFIG_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~ScopedSettings() {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

inline void ResetProgramState() {
    g_bComBusy = 0;
    g_bJobActive = 0;
    g_bCyclicUpdate = 0;
    g_bLoadedFromFile = 0;
    g_bMiradexRead = 0;
    g_nInterfaceType = 0;
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
}

// A fixture with its own settings folder and a clean state before and after.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        ResetProgramState();
    }
    void TearDown() override { ResetProgramState(); }
    ScopedSettings m_settings;
};

}  // namespace frame_test
