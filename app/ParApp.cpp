#include "app/ParApp.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <cstdio>

#include "app/AppConstants.h"
#include "app/AppJobUi.h"
#include "app/CommandIds.h"
#include "app/Language.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/StartupDialogs.h"
#include "app/UnattendedMessages.h"
#include "app/UnattendedWatchdog.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/DeliveryCopies.h"
#include "model/ParDoc.h"
#include "model/ProductData.h"
#include "model/StatusChannelTable.h"
#include "platform/Dialog.h"
#include "platform/PrivateTempFile.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"
#include "platform/Strings.h"

CParApp theApp;

namespace {

constexpr unsigned kPortDefaultNoticeId = 10368;
constexpr unsigned kBadPortId = 19001;
constexpr unsigned kStrayArgumentId = 19020;
constexpr unsigned kBadPortSettingId = 19021;
constexpr unsigned kIdsUnattendedTimeout = 19012;
constexpr unsigned kProductDataBrokenId = 62300;
const char* const kCurveTempName = "TGraphTemp.csv";

bool IsSteFile(const QString& path) {
    return path.endsWith(QStringLiteral(".ste"), Qt::CaseInsensitive);
}

// The first local file of a drag, empty when there is none.
QString DroppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// Takes ".ste" files dropped anywhere on the main window (child widgets that do not take
// drops themselves hand them up to the window). Refused while File Open is disabled, so a
// drop cannot replace the parameter set under a running job.
class DropFilter : public QObject {
public:
    DropFilter(CParApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_frame) return false;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (Acceptable(DroppedFile(e->mimeData())))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QString path = DroppedFile(e->mimeData());
            if (!Acceptable(path)) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            m_frame.activateWindow();
            m_frame.raise();
            m_app.OpenDocumentFile(path);
            return true;
        }
        return false;
    }

private:
    bool Acceptable(const QString& path) const {
        return !path.isEmpty() && IsSteFile(path) && m_frame.Router().Query(ID_FILE_OPEN).enabled;
    }

    CParApp& m_app;
    CMainFrame& m_frame;
};

// The kind of link behind COM n: 3 for a port of the Bluetooth stack, 4 for any other.
int InterfaceTypeOfComPort(int comNumber) {
    const QString path = plat::ComDevicePath(comNumber);
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString name = QFileInfo(real.isEmpty() ? path : real).fileName();
    return name.startsWith(QStringLiteral("rfcomm")) ? 3 : 4;
}

}  // namespace

CParApp::CParApp() = default;

CMainFrame* CParApp::GetMainFrame() const {
    return m_pFrame.data();
}

CParApp::~CParApp() {
    m_pWatchdog.reset();
    m_pWatchdogContext.reset();
    UnwireJobs();
    if (m_pPreviousPresenter || m_pUnattendedPresenter) plat::SetMessagePresenter(m_pPreviousPresenter);
}

bool CParApp::Fail(int code) {
    m_nExitCode = code;
    m_bExitRequested = true;
    return false;
}

bool CParApp::InitInstance(const QStringList& arguments) {
    // Modes, test-bench folders and port from the command line.
    SystemStartupEnvironment systemEnv;
    m_options = ParseCommandLine(arguments, m_pEnvironment ? *m_pEnvironment : systemEnv);
    ApplyRunOnlyPort(m_options, qEnvironmentVariable("COMTORVA_PORT"));
    ApplyOptions();
    if (g_bTestBenchLabview) {
        // Nobody is at the screen: no box may wait for a click.
        m_pUnattendedPresenter = std::make_unique<StderrMessagePresenter>();
        m_pPreviousPresenter = plat::SetMessagePresenter(m_pUnattendedPresenter.get());
        StartWatchdog();
    }
    if (m_options.bPortInvalid) {
        plat::MessageBoxText(plat::LoadResString(kBadPortId).arg(m_options.strPortText), 0,
                             plat::MB_OK | plat::MB_ICONERROR, kBadPortId);
        return Fail(kExitBadCommandLine);
    }
    if (!m_options.strStrayArgument.isEmpty()) {
        plat::MessageBoxText(plat::LoadResString(kStrayArgumentId).arg(m_options.strStrayArgument), 0,
                             plat::MB_OK | plat::MB_ICONERROR, kStrayArgumentId);
        return Fail(kExitBadCommandLine);
    }
    // Unattended, the port must come from somewhere: a setting that names none is refused as
    // a port on the command line would be, before anything talks to a wrong device.
    if (g_bTestBenchLabview && !m_options.bPortGiven) {
        uint16_t status = plat::SETTING_READ;
        CRegistryAcc::GetPort(&status);
        if (status == plat::SETTING_UNUSABLE) {
            ReportBadPortSetting();
            return Fail(kExitBadCommandLine);
        }
    }

    FillChannelTable();

    // Settings and private files are kept under the organisation and program name.
    QCoreApplication::setOrganizationName(QString::fromLatin1(plat::kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(plat::kSettingsApplication));

    // The maker's product tables, before the first order number is decoded. A broken file
    // leaves the tables empty; its message comes once the window is up.
    QString productDataMessage;
    LoadProductData(productDataMessage);

    // Document, language, frame with views and pages, the file of the command line.
    if (!CreateDocumentAndFrame()) return Fail(kExitStartFailed);

    // ".ste" files dropped onto the window.
    m_pDropFilter = std::make_unique<DropFilter>(*this, *m_pFrame);
    m_pFrame->setAcceptDrops(true);
    m_pFrame->installEventFilter(m_pDropFilter.get());

    if (!m_bOpenedFile) m_pFrame->SetTitleText(plat::LoadResString(kIdsMainTitle));

    PruneTestBenchMenu();
    CreateCurveTempFile();

    // The welcome picture closes itself, so an unattended start does not wait here either.
    if (m_showWelcome) {
        m_showWelcome();
    } else {
        CBegruessungsDlg welcome(m_pFrame);
        welcome.DoModal();
    }

    // First start: COM 1 is assumed, and the user should know (not so when the command line
    // named the port, which is then the one in use). A setting that names no port leaves the
    // program without one until the user chooses it.
    if (g_nPortSettingStatus == plat::SETTING_DEFAULTED && !m_options.bPortGiven)
        plat::MessageBoxRes(kPortDefaultNoticeId, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    if (g_nPortSettingStatus == plat::SETTING_UNUSABLE && !m_options.bPortGiven) ReportBadPortSetting();
    if (!productDataMessage.isEmpty())
        plat::MessageBoxText(productDataMessage, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION, kProductDataBrokenId);
    return true;
}

void CParApp::ReportBadPortSetting() {
    const QString stored = CRegistryAcc::ReadString(QStringLiteral("Port"), QString());
    plat::MessageBoxText(plat::LoadResString(kBadPortSettingId).arg(stored.left(40)), 0,
                         plat::MB_OK | plat::MB_ICONEXCLAMATION, kBadPortSettingId);
}

void CParApp::ApplyOptions() {
    const StartupOptions& o = m_options;
    g_bTestBench = o.bTestBench;
    g_bTestBenchLabview = o.bTestBenchLabview;
    g_bServiceMode = o.bServiceMode;
    g_bUpdateBoot = o.bUpdateBoot;
    if (o.bFoldersSet) {
        g_strTestBenchFolder = o.strTestBenchFolder;
        g_strTestBenchFolder2 = o.strTestBenchFolder2;
        // The copies of this run go where the command line said.
        SetDeliveryFolders(o.strTestBenchFolder, o.strTestBenchFolder2);
    }
    if (o.bPortGiven) {
        g_nComPort = o.nComPort;
        g_nComType = o.nComType;
        // The port dialogs are what normally choose the transport; unattended, nobody opens
        // them, so the port of the command line decides it.
        g_nInterfaceType = InterfaceTypeOfComPort(o.nComPort);
    }
}

// The port of the settings, unless the command line gave one; the status of the "Port"
// setting is kept for the first-start notice.
void CParApp::ApplyPortSettings() {
    uint16_t status = 0;
    const int port = CRegistryAcc::GetPort(&status);
    g_nPortSettingStatus = status;
    g_nTestBenchBtComPort = static_cast<uint8_t>(CRegistryAcc::GetPortBT());
    if (m_options.bPortGiven) return;
    g_nComPort = static_cast<uint8_t>(port);
    g_nComType = CRegistryAcc::GetComType();
    // Unattended without "-COMPORT=": nobody opens a port dialog either, so the port of the
    // settings decides the transport the same way.
    if (g_bTestBenchLabview && g_nInterfaceType == 0) g_nInterfaceType = InterfaceTypeOfComPort(g_nComPort);
}

bool CParApp::CreateDocumentAndFrame() {
    m_pDoc = std::make_unique<CParDoc>();
    ApplyPortSettings();
    // Before the frame: its construction may already start the test bench's read.
    WireJobs();

    // The language is chosen before the frame loads its menus, so they come in that language.
    UiLanguage().SwitchLanguage(ChooseStartLanguage(), 0, nullptr);
    // German needs no switch, but Qt's own dialogs must speak it too.
    InstallQtTranslations(UiLanguage().Language());

    m_pFrame = new CMainFrame(m_pDoc.get());

    if (!m_options.strFileToOpen.isEmpty()) {
        if (!OpenDocumentFile(m_options.strFileToOpen)) return false;
        m_bOpenedFile = true;
    }
    m_pFrame->show();
    return true;
}

bool CParApp::OpenDocumentFile(const QString& path) {
    // The document reports a file it cannot read.
    return m_pFrame && m_pFrame->OpenDocumentFile(path);
}

void CParApp::CreateCurveTempFile() {
    QString error;
    g_strCurveTempFile = CreatePrivateTempFile(QString::fromLatin1(kCurveTempName), &error);
    if (g_strCurveTempFile.isEmpty())
        std::fprintf(stderr, "CParApp::InitInstance - no temporary curve file: %s\n", error.toUtf8().constData());
    g_ComIO.SetCurveTempFile(g_strCurveTempFile);
}

void CParApp::RemoveCurveTempFile() {
    // Made afresh by every start; nothing may be left of it after the program.
    if (!g_strCurveTempFile.isEmpty()) QFile::remove(g_strCurveTempFile);
    g_strCurveTempFile.clear();
    g_ComIO.SetCurveTempFile(QString());
}

int CParApp::Run() {
    if (m_bExitRequested) return m_nExitCode;
    const int code = QCoreApplication::exec();
    return m_bExitRequested ? m_nExitCode : code;
}

void CParApp::ExitProgram(int code) {
    m_nExitCode = code;
    m_bExitRequested = true;
    QCoreApplication::exit(code);
}

void CParApp::ExitInstance() {
    m_pDropFilter.reset();
    // The progress window belongs to the main window: it goes first, and no job may reach
    // the frame or the document once they are gone.
    UnwireJobs();
    delete m_pFrame.data();
    m_pFrame = nullptr;
    m_pDoc.reset();
    RemoveCurveTempFile();
    SetDeliveryFolders(QString(), QString());
    if (m_pUnattendedPresenter) {
        plat::SetMessagePresenter(m_pPreviousPresenter);
        m_pUnattendedPresenter.reset();
        m_pPreviousPresenter = nullptr;
    }
    // Last: a shutdown that hangs is still bounded.
    m_pWatchdog.reset();
    m_pWatchdogContext.reset();
}

void CParApp::WireJobs() {
    if (m_bJobsWired || !m_pDoc) return;
    m_pJobUi = std::make_unique<AppJobUi>([this] { return GetMainFrame(); }, [this](int code) { ExitProgram(code); });
    RegisterProgramJobs(g_JobDispatcher, *m_pDoc, m_pJobUi.get());
    m_pPreviousTransfer = InstallTransferWindow(&g_dlgTransfer);
    m_bJobsWired = true;
}

void CParApp::UnwireJobs() {
    if (!m_bJobsWired) return;
    g_dlgTransfer.DestroyWindow();
    InstallTransferWindow(m_pPreviousTransfer);
    m_pPreviousTransfer = nullptr;
    UnregisterProgramJobs(g_JobDispatcher);
    m_pJobUi.reset();
    m_bJobsWired = false;
}

void CParApp::StartWatchdog() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_unattendedLimit).count();
    plat::MessageRequest request;
    request.textId = kIdsUnattendedTimeout;
    request.text = plat::LoadResString(kIdsUnattendedTimeout).arg(seconds);
    const QString text = request.text;
    m_pWatchdogContext = std::make_unique<QObject>();
    m_pWatchdog = std::make_unique<UnattendedWatchdog>(
        m_unattendedLimit, m_unattendedGrace,
        [this, text] {
            // Runs on the watchdog's thread: the program is ended on its own thread.
            // A request still queued when the program object goes is dropped with its context.
            QMetaObject::invokeMethod(
                m_pWatchdogContext.get(),
                [this, text] {
                    plat::MessageBoxText(text, 0, plat::MB_OK | plat::MB_ICONERROR, kIdsUnattendedTimeout);
                    ExitProgram(kExitTimedOut);
                },
                Qt::QueuedConnection);
        },
        UnattendedMessageLine(request).toStdString(), kExitTimedOut);
    m_pWatchdog->Start();
}

void CParApp::OnAppAbout() {
    CAboutDlg about(m_pFrame);
    about.DoModal();
}

void CParApp::PruneTestBenchMenu() {
    if (m_pFrame) m_pFrame->PruneTestBenchMenu();
}

int MessageBoxRes(QWidget* window, unsigned textId, unsigned captionId, unsigned type) {
    (void)window;  // the presenter places the box over the active window
    return plat::MessageBoxRes(textId, captionId, type);
}

void SetDlgItemTextRes(plat::CDialog& dialog, int controlId, unsigned stringId) {
    dialog.SetDlgItemText(controlId, plat::LoadResString(stringId));
}
