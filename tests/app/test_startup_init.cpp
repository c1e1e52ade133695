/*
 * These tests run CParApp::InitInstance through StartupFixture, which provides the stored
 * settings, a runtime folder, a recorder for shown messages and a welcome hook. They check what
 * the start leaves in the program's globals, which notices appear, how failed unattended starts
 * exit, and how a file reaches the document from the command line or by a drop. Tests that start
 * several times in one test end the old instance, build a new CParApp, silence the welcome and
 * reset the globals, because the start writes global state that would otherwise carry over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "StartupTestSupport.h"
#include "app/MainFrame.h"
#include "link/ComIO.h"
#include "model/DeliveryCopies.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/StatusChannelTable.h"
#include "platform/Strings.h"
#include "support/TestPaths.h"

namespace startup_init_test {

using testing_support::StartupFixture;

namespace {

// The caption while no file is open. After a file opens, the caption is expected to differ.
const QString kGermanTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");

// Returns the text of each top-level menu-bar action, in order.
QStringList MenuTitles(QMainWindow* w) {
    QStringList titles;
    for (QAction* a : w->menuBar()->actions()) titles << a->text();
    return titles;
}

class StartupInit : public StartupFixture {};

}  // namespace

// Language 7 is stored but no port is, so the start must assume COM 1 and say so once.
TEST_F(StartupInit, FirstStartShowsTheWelcomeThenThePortNotice) {
    CRegistryAcc::SetLanId(7);
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocument(), m_app->GetDocument());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), kGermanTitle);

    // The welcome first, then the one notice that COM 1 is assumed.
    EXPECT_EQ(m_welcomeAfterMessages, std::vector<size_t>{0});
    // Exactly one box, notice 10368, shown with OK and an exclamation icon. g_nPortSettingStatus 1
    // goes with the assumed port.
    EXPECT_EQ(m_recorder->ShownIds(), std::vector<unsigned>{10368});
    EXPECT_EQ(m_recorder->Shown()[0].flags, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    EXPECT_EQ(g_nPortSettingStatus, 1);
    EXPECT_EQ(g_nComPort, 1);

    // The sum is zero only if all four mode flags stayed off when no switch was given.
    EXPECT_EQ(g_bTestBench + g_bTestBenchLabview + g_bServiceMode + g_bUpdateBoot, 0);
    EXPECT_TRUE(g_strTestBenchFolder.isEmpty());
    EXPECT_EQ(g_StatusChannelTable.rows[0].code, 10);
    EXPECT_EQ(QString::fromUtf16(g_StatusChannelTable.rows[32].name), QString("4. letzte Störung"));

    // The curve file: private, ours alone, and known to the link.
    ASSERT_FALSE(g_strCurveTempFile.isEmpty());
    EXPECT_TRUE(g_strCurveTempFile.startsWith(m_runtime.path() + "/"));
    EXPECT_TRUE(g_strCurveTempFile.endsWith("/TGraphTemp.csv"));
    // The file must be mode 0600 and its folder 0700, and the folder must sit inside the fixture's
    // runtime folder.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(g_strCurveTempFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(g_strCurveTempFile).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The link must be handed the same path, so curves are written where the start created the
    // file.
    EXPECT_EQ(g_ComIO.CurveTempFile(), g_strCurveTempFile);

    EXPECT_TRUE(frame->acceptDrops());
    EXPECT_FALSE(m_app->ExitRequested());
}

// Stored port, type and Bluetooth port are used without any notice, and the port status stays 0.
// The Bluetooth global is cleared first, so a 9 can only have come from the settings.
TEST_F(StartupInit, PortComesFromTheSettingsWithoutNotice) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(3);
    CRegistryAcc::SetComType(2);
    CRegistryAcc::SetPortBT(9);
    g_nTestBenchBtComPort = 0;
    ASSERT_TRUE(m_app->InitInstance({"-SERVICETORVA", "-UPDATEBOOT"}));
    EXPECT_TRUE(m_recorder->Shown().empty());
    EXPECT_EQ(g_nPortSettingStatus, 0);
    EXPECT_EQ(g_nComPort, 3);
    EXPECT_EQ(g_nComType, 2);
    EXPECT_EQ(g_nTestBenchBtComPort, 9);  // the test bench's Bluetooth port
    EXPECT_EQ(g_bServiceMode, 1);
    EXPECT_EQ(g_bUpdateBoot, 1);
    // The welcome is shown once before any message, here with none at all.
    EXPECT_EQ(m_welcomeAfterMessages.size(), 1u);
}

TEST_F(StartupInit, TestBenchMenuOnlyInGermanTestBenchMode) {
    const struct {
        const char* name;
        QStringList args;
        int lanId;
        bool menu;
    } cases[] = {
        {"German test bench", {"-PRUEFSTAND"}, 7, true},
        {"German, no test bench", {}, 7, false},
        {"English test bench", {"-PRUEFSTAND"}, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The restart order matters: the old instance ends before the new one exists, and the
        // language and globals are reset before the next start reads them.
        m_app->ExitInstance();
        m_app = std::make_unique<CParApp>();
        m_app->m_showWelcome = [] {};
        ResetGlobals();
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        CRegistryAcc::SetLanId(c.lanId);
        ASSERT_TRUE(m_app->InitInstance(c.args));
        const QStringList titles = MenuTitles(m_app->GetMainFrame());
        // The menu title is the ASCII form "Pruefstand". It appears only for German with the
        // test-bench switch; English or no switch gives no such menu.
        EXPECT_EQ(titles.contains("Pruefstand"), c.menu) << titles.join('|').toStdString();
        EXPECT_FALSE(titles.contains(QString::fromUtf8("Prüfstand")));
        EXPECT_FALSE(titles.contains("Test Bench"));
    }
    // Test-bench folders from the settings when none was given.
    EXPECT_EQ(g_strTestBenchFolder, CRegistryAcc::GetPruefstandPfad());
    EXPECT_EQ(g_strTestBenchFolder2, CRegistryAcc::GetPruefstandPfad2());
}

TEST_F(StartupInit, UnattendedStartNeverWaitsForAClick) {
    CRegistryAcc::SetLanId(7);
    // Set before the start and removed right after it, before any ASSERT can return early and
    // leave it set.
    qputenv("COMTORVA_COM5", "/dev/null");
    testing::internal::CaptureStderr();
    const bool ok = m_app->InitInstance({"-PRUEFSTANDLABVIEW", "-COMPORT=5"});
    // A box shown now goes to standard error as one line and is answered at once.
    const int answer = plat::MessageBoxRes(10368, 0, plat::MB_YESNO | plat::MB_DEFBUTTON2);
    const std::string err = testing::internal::GetCapturedStderr();
    qunsetenv("COMTORVA_COM5");
    ASSERT_TRUE(ok);
    EXPECT_EQ(answer, plat::IDNO);
    EXPECT_EQ(g_bTestBench, 1);
    EXPECT_EQ(g_bTestBenchLabview, 1);
    EXPECT_EQ(g_nComPort, 5);
    EXPECT_EQ(g_nComType, 1);
    EXPECT_EQ(g_nInterfaceType, 4);
    EXPECT_TRUE(m_recorder->Shown().empty());
    const std::string line =
        "10368: Für die Kommunikation wird eine Grundeinstellung (COM 1) verwendet.  Überprüfen Sie die Einstellung "
        "der seriellen Schnittstelle.\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // Only that one: the first-start notice about COM 1 is left out when the command line
    // named the port.
    EXPECT_EQ(g_nPortSettingStatus, 1);
    // The first and last positions of "10368:" match, so the notice was written exactly once: the
    // one asked for after the start.
    EXPECT_EQ(err.find("10368:"), err.rfind("10368:")) << err;
    m_app->ExitInstance();
    // Ending the instance puts the fixture's recorder back as the presenter.
    EXPECT_EQ(plat::GetMessagePresenter(), m_recorder.get());
}

// Each bad unattended command line makes InitInstance return false. ExitCode and Run both give
// kExitBadCommandLine, and the reason is written to standard error as "number: text". No box is
// ever shown.
TEST_F(StartupInit, FailedStartsEndWithANonZeroCode) {
    const struct {
        const char* name;
        QStringList args;
        int code;
        const char* stderrLine;
    } cases[] = {
        {"port 300",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=300"},
         kExitBadCommandLine,
         "19001: Ungültige COM-Port-Nummer: \"300\". Erlaubt sind die Nummern 1 bis 255."},
        {"port x",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=x"},
         kExitBadCommandLine,
         "19001: Ungültige COM-Port-Nummer: \"x\""},
        {"port 5.5",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5.5"},
         kExitBadCommandLine,
         "19001: Ungültige COM-Port-Nummer: \"5.5\""},
        // Unattended, nothing is opened from a file: a word that is neither switch, port nor
        // folder is a mistake of the caller, not a failed read.
        {"file name",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "/nonexistent/Antrieb.ste"},
         kExitBadCommandLine,
         "19020: Unbekanntes Argument in der Befehlszeile: \"/nonexistent/Antrieb.ste\""},
        {"stray word", {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "extra"}, kExitBadCommandLine, "19020: "},
    };
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_app->ExitInstance();
        m_app = std::make_unique<CParApp>();
        ResetGlobals();
        testing::internal::CaptureStderr();
        const bool ok = m_app->InitInstance(c.args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        // Run must return the stored code at once instead of entering the event loop.
        EXPECT_EQ(m_app->ExitCode(), c.code);
        EXPECT_EQ(m_app->Run(), c.code);
        EXPECT_NE(err.find(c.stderrLine), std::string::npos) << err;
    }
    EXPECT_TRUE(m_recorder->Shown().empty());
}

TEST_F(StartupInit, FileOnTheCommandLineIsOpened) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    // The name contains a blank, so the path is taken as one argument.
    const QString file = m_runtime.filePath("Antrieb A.ste");
    ASSERT_TRUE(QFile::copy(plat::TestDataPath(QStringLiteral("/ste/full_318.ste")), file));
    ASSERT_TRUE(m_app->InitInstance({file}));
    EXPECT_TRUE(m_app->OpenedFileAtStart());
    EXPECT_EQ(m_app->GetDocument()->GetPathName(), file);
    // The caption changes once the document has a file.
    EXPECT_NE(m_app->GetMainFrame()->windowTitle(), kGermanTitle);
    EXPECT_TRUE(m_recorder->Shown().empty());
}

// A drag is refused for a non-.ste file and while g_bComBusy is set. The empty document path
// confirms that the refused drops opened nothing.
TEST_F(StartupInit, DroppedSteFileIsOpenedUnlessAJobRuns) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->GetMainFrame();
    const QString file = m_runtime.filePath("Dropped.ste");
    ASSERT_TRUE(QFile::copy(plat::TestDataPath(QStringLiteral("/ste/full_318.ste")), file));
    const QString other = m_runtime.filePath("notes.txt");
    QFile(other).open(QIODevice::WriteOnly);

    // The drop is sent only after the drag-enter was accepted. Returns whether the frame accepted
    // the drop.
    auto offer = [&](const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &drop);
        return drop.isAccepted();
    };

    EXPECT_FALSE(offer(other));
    g_bComBusy = 1;
    EXPECT_FALSE(offer(file));
    g_bComBusy = 0;
    EXPECT_TRUE(m_app->GetDocument()->GetPathName().isEmpty());
    EXPECT_TRUE(offer(file));
    EXPECT_EQ(m_app->GetDocument()->GetPathName(), file);
}

TEST_F(StartupInit, ExitBeforeTheLoopRunsEndsRunAtOnce) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    // The unattended read may end while the welcome picture is still up.
    m_app->m_showWelcome = [this] { m_app->ExitProgram(3); };
    ASSERT_TRUE(m_app->InitInstance({}));
    EXPECT_TRUE(m_app->ExitRequested());
    // InitInstance still reports success, but Run returns the requested code 3.
    EXPECT_EQ(m_app->Run(), 3);
}

// A stored port that is not a valid number is never rewritten and never triggers the COM 1 notice.
// Unattended without a command-line port, the start fails with kExitBadCommandLine and reports the
// setting. With -COMPORT=5 it starts silently on port 5. Interactive, it starts with port 0 and
// reports the setting either on standard error or in box 19021.
TEST_F(StartupInit, PortSettingThatNamesNoPortIsReportedAndKept) {
    const struct {
        const char* name;
        QStringList args;
        bool started;
        int port;
        bool reported;
    } cases[] = {
        {"unattended", {"-PRUEFSTANDLABVIEW"}, false, 0, true},
        {"unattended, port on the command line", {"-PRUEFSTANDLABVIEW", "-COMPORT=5"}, true, 5, false},
        {"interactive: no port until one is chosen", {}, true, 0, true},
    };
    CRegistryAcc::SetLanId(7);
    qputenv("COMTORVA_COM5", "/dev/null");
    for (const char* stored : {"abc", "5.5", "99999"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", Port=" + stored);
            m_app->ExitInstance();
            m_app = std::make_unique<CParApp>();
            m_app->m_showWelcome = [] {};
            ResetGlobals();
            m_recorder->Clear();
            // Written as a raw string so that invalid text such as "5.5" reaches the settings
            // unchanged.
            CRegistryAcc::WriteString(QStringLiteral("Port"), QString::fromLatin1(stored));
            testing::internal::CaptureStderr();
            const bool ok = m_app->InitInstance(c.args);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(ok, c.started);
            if (!c.started) {
                EXPECT_EQ(m_app->ExitCode(), kExitBadCommandLine);
            }
            if (ok) {
                EXPECT_EQ(g_nComPort, c.port);
            }
            const std::string line =
                std::string("19021: Ungültige Einstellung der seriellen Schnittstelle: \"Port=") + stored + "\".";
            const bool onStderr = err.find(line) != std::string::npos;
            const bool boxed = m_recorder->WasShown(19021);
            EXPECT_EQ(onStderr || boxed, c.reported) << err;
            EXPECT_FALSE(m_recorder->WasShown(10368));
            EXPECT_EQ(CRegistryAcc::ReadString(QStringLiteral("Port"), QString()), QString::fromLatin1(stored));
        }
    }
    qunsetenv("COMTORVA_COM5");
}

TEST_F(StartupInit, FolderOfTheCommandLineWinsAndTheCurveFileGoesAtExit) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    CRegistryAcc::SetPruefstandPfad(QStringLiteral("/srv/setting"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(m_app->InitInstance({"-PRUEFSTAND", "-" + m_runtime.path()}));
    // Parsing changed the process's working folder, so it is set back before later tests rely on
    // it.
    QDir::setCurrent(before);
    EXPECT_EQ(g_strTestBenchFolder, m_runtime.path());
    // The command-line folder also becomes the first delivery folder for this run.
    EXPECT_EQ(DeliveryFolders().value(0), m_runtime.path());

    const QString curveFile = g_strCurveTempFile;
    ASSERT_FALSE(curveFile.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(curveFile));
    // Ending the instance deletes the curve file and clears the link's copy of its path.
    m_app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(curveFile));
    EXPECT_TRUE(g_ComIO.CurveTempFile().isEmpty());
    // The next run starts from the settings again.
    EXPECT_EQ(DeliveryFolders().value(0), QString("/srv/setting"));
}

}  // namespace startup_init_test
