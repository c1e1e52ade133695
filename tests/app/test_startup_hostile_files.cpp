// Start-ups that meet a hostile file: a damaged language pack beside the program (the choice
// "LanId" points at it), and a device, FIFO, huge file or folder named on the command line.
// Neither crashes nor hangs the start.

#include <gtest/gtest.h>

#include <QFile>
#include <QMenuBar>

#include "StartupTestSupport.h"
#include "app/MainFrame.h"
#include "model/ParDoc.h"
#include "platform/Strings.h"
#include "support/HostileFiles.h"

namespace startup_hostile_files_test {

using testing_support::StartupFixture;

namespace {

const QString kGermanTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");
constexpr unsigned kOpenFailedId = 61697;

class StartupHostileFiles : public StartupFixture {
protected:
    // A fresh program start in the same test (settings and pack folder stay).
    bool Restart(const QStringList& args) {
        m_app->ExitInstance();
        m_app = std::make_unique<CParApp>();
        m_app->m_showWelcome = [] {};
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        ResetGlobals();
        m_recorder->Clear();
        return m_app->InitInstance(args);
    }
};

// The English pack with its tree altered: the root folder claims far more entries than the
// file holds, which sends Qt's own walk far outside the file.
QByteArray DamagedPack(const QByteArray& good) {
    QByteArray bad = good;
    const auto* p = reinterpret_cast<const uchar*>(good.constData());
    const qsizetype tree = qsizetype(p[8]) << 24 | qsizetype(p[9]) << 16 | qsizetype(p[10]) << 8 | p[11];
    for (int i = 0; i < 4; ++i) bad[tree + 6 + i] = char(i == 0 ? 0x7F : 0xFF);
    return bad;
}

}  // namespace

TEST_F(StartupHostileFiles, DamagedPackStartsInThePreviousLanguageTwiceInARow) {
    const QString pack = m_packs.filePath("COM-TORVA_ENG.rcc");
    QFile f(pack);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bad = DamagedPack(f.readAll());
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bad), bad.size());
    f.close();

    CRegistryAcc::SetLanId(LANG_ENGLISH);
    CRegistryAcc::SetPort(1);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(Restart({}));
        CMainFrame* frame = m_app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(plat::ActiveLanguagePack(), QString());
        EXPECT_EQ(frame->windowTitle(), kGermanTitle);
        EXPECT_EQ(frame->menuBar()->actions().value(0) ? frame->menuBar()->actions()[0]->text() : QString(),
                  QString("&Datei"));
        EXPECT_TRUE(m_recorder->Shown().empty());
    }
}

TEST_F(StartupHostileFiles, HostileFileOnTheCommandLineEndsTheStartWithTheOpenFailure) {
    testing_support::HostileFiles files(QStringLiteral(".ste"));
    ASSERT_TRUE(files.IsValid());
    CRegistryAcc::SetLanId(LANG_GERMAN);
    CRegistryAcc::SetPort(1);
    testing_support::FifoOpenGuard guard(files.Fifo());
    for (const auto& file : files.Files()) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(Restart({file.path}));
        EXPECT_EQ(m_recorder->ShownIds(), std::vector<unsigned>{kOpenFailedId});
    }
    EXPECT_FALSE(guard.Fired()) << "the start blocked opening the FIFO";
}

}  // namespace startup_hostile_files_test
