#pragma once
// The application object: the start-up (InitInstance), the modes of the command line, the
// document and main window of the single-document program, the about box, and the end of
// the program with its exit code.
//
// InitInstance, in order: the command line (modes, test-bench folders, the port of
// "-COMPORT="; in the unattended test bench every message box goes to standard error from
// here on), the status-channel table, the document with the port settings, the language, the
// main frame with its views and pages, the ".ste" file of the command line, the window shown,
// drops of ".ste" files accepted, the program title, the test-bench menu pruned, the private
// temporary curve file, the welcome picture, and the notice when the "Port" setting was
// missing. Nothing is done for rich-edit and OLE initialisation, the shell's file-type
// registration and DDE: they belong to another desktop. The settings and the recent-file
// list are the frame's, under the program's organisation and name.
//
// The jobs are wired to the document, the progress window and the program (AppJobUi) as soon
// as the document exists. An unattended test-bench run ends by itself: with the outcome of
// its read, or, should that never come, by the watchdog after a fixed time.
//
// Keyboard handling needs nothing of its own here: the frame's accelerators are window-wide
// shortcuts, which Qt tries before the focused control, and Enter and Tab stay with the
// dialogs' own handling.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "platform/MessageBox.h"

class AppJobUi;
class CMainFrame;
class CParDoc;
class QObject;
class TransferProgress;
class UnattendedWatchdog;

class CParApp {
public:
    CParApp();
    ~CParApp();
    CParApp(const CParApp&) = delete;
    CParApp& operator=(const CParApp&) = delete;

    // `arguments` are those behind the program name. False when the program must end at
    // once; ExitCode() then tells with which code (never 0).
    bool InitInstance(const QStringList& arguments);
    // The message loop; returns the program's exit code.
    int Run();
    // Takes the main window and the document down (before the QApplication goes).
    void ExitInstance();

    // Ends the program with `code`: leaves the message loop, or, when it has not started yet
    // (say during the welcome picture), makes Run return at once.
    void ExitProgram(int code);
    int ExitCode() const { return m_nExitCode; }
    bool ExitRequested() const { return m_bExitRequested; }

    // Command 57664.
    void OnAppAbout();
    // The test-bench popup stays (titled "Pruefstand") only in test-bench mode with the
    // German user interface; otherwise it is removed.
    void PruneTestBenchMenu();
    // Opens a ".ste" file as File Open does (command line, drag and drop).
    bool OpenDocumentFile(const QString& path);

    CParDoc* GetDocument() const { return m_pDoc.get(); }
    CMainFrame* GetMainFrame() const;
    const StartupOptions& Options() const { return m_options; }
    // The file the command line opened, empty when none.
    bool OpenedFileAtStart() const { return m_bOpenedFile; }

    // ---- for tests ----
    // Shows the welcome picture; the default runs CBegruessungsDlg modally.
    std::function<void()> m_showWelcome;
    // Working folder and folder settings for the command line; default: the real ones.
    StartupEnvironment* m_pEnvironment = nullptr;
    // How long an unattended test-bench run may take before it is ended, and how long after
    // that the process is ended without its own shutdown (the user-interface thread hangs).
    std::chrono::milliseconds m_unattendedLimit{std::chrono::minutes(5)};
    std::chrono::milliseconds m_unattendedGrace{std::chrono::seconds(15)};

private:
    void ApplyOptions();
    void ApplyPortSettings();
    bool CreateDocumentAndFrame();
    void CreateCurveTempFile();
    void RemoveCurveTempFile();
    // Message 19021 with the stored "Port" value.
    void ReportBadPortSetting();
    void StartWatchdog();
    void WireJobs();
    void UnwireJobs();
    bool Fail(int code);

    StartupOptions m_options;
    std::unique_ptr<CParDoc> m_pDoc;
    QPointer<CMainFrame> m_pFrame;
    std::unique_ptr<QObject> m_pDropFilter;
    std::unique_ptr<plat::MessagePresenter> m_pUnattendedPresenter;
    plat::MessagePresenter* m_pPreviousPresenter = nullptr;
    std::unique_ptr<AppJobUi> m_pJobUi;
    TransferProgress* m_pPreviousTransfer = nullptr;
    bool m_bJobsWired = false;
    std::unique_ptr<UnattendedWatchdog> m_pWatchdog;
    std::unique_ptr<QObject> m_pWatchdogContext;  // receives the watchdog's request to end
    bool m_bOpenedFile = false;
    bool m_bExitRequested = false;
    int m_nExitCode = 0;
};

// The one application object.
extern CParApp theApp;

// A message box by string ids; the window is only the box's owner.
int MessageBoxRes(QWidget* window, unsigned textId, unsigned captionId, unsigned type);
// A dialog control's text from a string id.
namespace plat {
class CDialog;
}
void SetDlgItemTextRes(plat::CDialog& dialog, int controlId, unsigned stringId);

// Exit codes of a start that failed.
constexpr int kExitStartFailed = 1;
// The command line is not understood (a stray word, no usable port), or, unattended, the
// port setting names no port.
constexpr int kExitBadCommandLine = 2;
