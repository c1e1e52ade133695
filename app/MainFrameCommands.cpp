// CMainFrame: the command table. Each command is registered with its handler; the update
// rules (CommandRules.h) are applied to every command that has one, and a command whose
// handler needs a job adds "that job exists" to its rule.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>

#include "app/AppConstants.h"
#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/OwnSplitterWnd.h"
#include "app/OwnStatusBar.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "app/StartupDialogs.h"
#include "app/TorqueCurveCommands.h"
#include "dialogs/AsciiConvertDlg.h"
#include "dialogs/DiaAufz.h"
#include "dialogs/DiaBTDevices.h"
#include "dialogs/DiaBestelldaten.h"
#include "dialogs/DiaBestelldatenAendern.h"
#include "dialogs/DiaEchtzeituhrEinstellen.h"
#include "dialogs/DiaEinstMiradex.h"
#include "dialogs/DiaEinstSTE.h"
#include "dialogs/DiaJustierungPoti.h"
#include "dialogs/DiaNIPTausch.h"
#include "dialogs/DialCOM.h"
#include "dialogs/DialogPruefstand.h"
#include "firmware/DiaFWLaden.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/WriteJobs.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/DeliveryCopies.h"
#include "model/ParDoc.h"
#include "model/SteFileName.h"
#include "model/TorqueCurveFile.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageKurvenaufnahmeRule.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kJobWrite = 2;
constexpr unsigned kJobWriteChecked = 4;
constexpr unsigned kIdsAskFactoryWrite = 10019;
constexpr unsigned kJobReadMiradex = 19;
constexpr unsigned kJobPotDeviation = 20;

// Edit commands go to the control with the keyboard focus, if it can take them.
void SendEditCommand(QWidget* focus, unsigned id) {
    QLineEdit* line = qobject_cast<QLineEdit*>(focus);
    if (!line) {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) line = spin->findChild<QLineEdit*>();
        if (auto* combo = qobject_cast<QComboBox*>(focus)) line = combo->lineEdit();
    }
    if (line) {
        switch (id) {
            case ID_EDIT_UNDO:
                line->undo();
                break;
            case ID_EDIT_CUT:
                line->cut();
                break;
            case ID_EDIT_COPY:
                line->copy();
                break;
            case ID_EDIT_PASTE:
                line->paste();
                break;
        }
        return;
    }
    auto apply = [id](auto* edit) {
        switch (id) {
            case ID_EDIT_UNDO:
                edit->undo();
                break;
            case ID_EDIT_CUT:
                edit->cut();
                break;
            case ID_EDIT_COPY:
                edit->copy();
                break;
            case ID_EDIT_PASTE:
                edit->paste();
                break;
        }
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        apply(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        apply(plain);
}

int LanguageOfCommand(unsigned id) {
    switch (id) {
        case ID_LANG_GERMAN:
            return LANG_GERMAN;
        case ID_LANG_ENGLISH:
            return LANG_ENGLISH;
        case ID_LANG_CZECH:
            return LANG_CZECH;
        case ID_LANG_POLISH:
            return LANG_POLISH;
        case ID_LANG_CHINESE:
            return LANG_CHINESE;
        case ID_LANG_RUSSIAN:
            return LANG_RUSSIAN;
        default:
            return 0;
    }
}

}  // namespace

void CMainFrame::SendToFocus(unsigned id) {
    SendEditCommand(QApplication::focusWidget(), id);
}

QString CMainFrame::ProposedFileName(const ParameterSet* set) const {
    if (m_proposeFileName) return m_proposeFileName();
    return set ? ProposeSteFileName(QDate::currentDate(), *set) : ProposeSteFileName();
}

void CMainFrame::RegisterCommands() {
    plat::CommandRouter& r = m_router;

    // File.
    r.OnCommand(ID_FILE_NEW, [this] {
        if (m_pParView) m_pParView->OnFileNew();
    });
    r.OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    r.OnCommand(ID_FILE_SAVE, [this] { SaveDocument(); });
    r.OnCommand(ID_FILE_SAVE_AS, [this] { SaveDocumentAs(); });
    r.OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFileCount - 1, [this](unsigned id) {
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        const QString path = m_recentFiles.Entry(index);
        if (path.isEmpty() || !SaveModified()) return;
        // A file that can no longer be read leaves the list.
        if (!ReadDocumentFile(path)) {
            m_recentFiles.Remove(m_recentFiles.Entries().indexOf(path));
            m_recentFiles.WriteList();
        }
    });
    r.OnCommand(ID_STE_SETTINGS, [this] {
        CDiaEinstSTE dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_ASCII_CONVERT, [this] { OnAsciiConvert(); });
    r.OnCommand(ID_APP_EXIT, [this] { close(); });

    // Printing the data sheet: the pages are stored into the set first, and the fonts follow
    // the language's character set.
    SetPrintPreparation([this] {
        if (m_pParView) m_pParView->OnUpdate(nullptr, 0);
    });
    SetPrintCharsetSource([] { return UiLanguage().FontCharset(); });
    r.OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(this); });
    r.OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(this); });
    r.OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(this); });
    r.OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(this); });

    // Torque-curve files.
    r.OnCommand(ID_CURVE_SAVE, [this] { SaveTorqueCurveCommand(this); });
    r.OnCommand(ID_CURVE_LOAD, [this] { OnLoadTorqueCurve(); });
    // Recording and reading the curves belong to the view; the curve page's buttons run them.
    r.OnCommand(ID_CURVE_RECORD, [this] {
        if (m_pParView) m_pParView->OnRecordTorqueCurve();
    });
    r.OnCommand(ID_CURVE_READ, [this] {
        if (m_pParView) m_pParView->OnReadTorqueCurve();
    });

    // Edit: to the focused control.
    for (unsigned id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        r.OnCommand(id, [this, id] { SendToFocus(id); });

    // View.
    r.OnCommand(ID_VIEW_TOOLBAR, [this] { m_pToolBar->setVisible(m_pToolBar->isHidden()); });
    r.OnCommand(ID_VIEW_STATUS_BAR, [this] { m_pStatusBar->setVisible(m_pStatusBar->isHidden()); });
    r.OnCommand(ID_EXPLORER, [this] { OnExplorer(); });
    auto cyclePane = [this](int step) {
        if (!m_pSplitter) return;
        QList<QWidget*> shown;
        for (int i = 0; i < m_pSplitter->count(); ++i)
            if (!m_pSplitter->widget(i)->isHidden()) shown.push_back(m_pSplitter->widget(i));
        if (shown.isEmpty()) return;
        qsizetype at = 0;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown[i]->isAncestorOf(QApplication::focusWidget())) at = i;
        shown[(at + step + shown.size()) % shown.size()]->setFocus();
    };
    r.OnCommand(ID_NEXT_PANE, [cyclePane] { cyclePane(1); });
    r.OnCommand(ID_PREV_PANE, [cyclePane] { cyclePane(-1); });

    // Actuator.
    r.OnCommand(ID_READ_PARAMETERS, [this] {
        if (m_pParView) m_pParView->OnReadParameters();
    });
    r.OnCommand(ID_WRITE_PARAMETERS, [this] { OnWriteParameters(); });
    r.OnCommand(ID_EEPROM_WRITE, [this] { OnEepromWrite(); });
    r.OnCommand(ID_MIRADEX_COMPARE, [this] { OnMiradexCompare(); });
    r.OnCommand(ID_TRANSMITTER_EXCHANGE, [this] {
        CDiaNIPTausch dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_REAL_TIME_CLOCK, [this] {
        CDiaEchtzeituhrEinstellen dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_ORDER_DATA, [this] {
        CDiaBestelldaten dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_ORDER_NUMBER_CHANGE, [this] {
        if (!m_pParView) return;
        // The dialog's read replaces the set: what the pages show is the user's set, stored
        // first, so that a read that does not complete gives it back with an edit not yet stored.
        m_pParView->OnUpdate(nullptr, 0);
        CDiaBestelldatenAendern dlg(m_pParView->GetDocument(), this);
        dlg.DoModal();
    });
    r.OnCommand(ID_COM_PORT, [this] {
        if (RefuseLinkChangeDuringJob()) return;
        CDialCOM dlg(nullptr, [this](int type) { SetInterfaceType(type); });
        dlg.DoModal();
    });
    r.OnCommand(ID_FIRMWARE_BOOT, [this] {
        CDiaFWLaden dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_FIRMWARE_LOAD, [this] {
        CDiaFWLadenDirekt dlg(CDiaFWLadenDirekt::kModeSerial, this);
        dlg.SetUpdateBootMode(g_bUpdateBoot != 0);
        dlg.DoModal();
    });
    r.OnCommand(ID_BLUETOOTH, [this] { OnBluetooth(); });
    // The menus show the link commands off while a job holds the link; sent anyway (a page, an
    // accelerator, code) they are refused with a message that says why.
    for (unsigned id : {ID_BLUETOOTH, ID_BT_DISCONNECT, ID_COM_PORT})
        r.OnRefused(id, [] { RefuseLinkChangeDuringJob(); });
    r.OnCommand(ID_BT_DISCONNECT, [this] { OnBtDisconnect(); });
    r.OnCommand(ID_POTI_DEVIATION, [] {
        // Job 20 keeps the deviation words current while the display is open; closing it asks
        // that job to stop. A refused start (or a missing job) leaves nothing to display, and a
        // stop request after the job has ended would only linger.
        if (!g_JobDispatcher.HasJob(kJobPotDeviation) || !g_JobDispatcher.StartJob(kJobPotDeviation, 0)) return;
        CDiaJustierungPoti dlg;
        dlg.DoModal();
        if (g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobRunning) g_bAbortRequested = 1;
    });
    r.OnCommand(ID_CONTROL_SYSTEM_SIM, [this] {
        if (m_pParView) m_pParView->OnSimuLeittechnik();
    });
    r.OnCommand(ID_PROFIBUS_TELEGRAM, [this] {
        if (m_pParView) m_pParView->OnSimuProfibus();
    });
    r.OnCommand(ID_DATA_RECORDING, [this] {
        CDiaAufz dlg(this);
        dlg.DoModal();
    });
    r.OnCommand(ID_TESTBENCH_SETTINGS, [] {
        CDialogPruefstand dlg;
        dlg.m_strFolder1 = g_strTestBenchFolder;
        dlg.m_strFolder2 = g_strTestBenchFolder2;
        if (dlg.DoModal() != plat::IDOK) return;
        g_strTestBenchFolder = dlg.m_strFolder1;
        g_strTestBenchFolder2 = dlg.m_strFolder2;
        SetDeliveryFolders(g_strTestBenchFolder, g_strTestBenchFolder2);
    });
    r.OnCommand(ID_TESTBENCH_READ_SAVE, [this] {
        // The rule already demands test-bench mode, German and no job; the handler checks
        // again because it may be reached without the rule (from code).
        if (!TestBenchCommandsAvailable(CurrentState()) || CJobDispatcher::IsBusy() || !m_pParView) return;
        // The wired port of the settings, with its transport: an earlier Bluetooth
        // read-and-save must not leave the link on the Bluetooth port.
        g_nComPort = static_cast<uint8_t>(CRegistryAcc::GetPort());
        g_nComType = CRegistryAcc::GetComType();
        SetInterfaceType(InterfaceTypeOfComKind(g_nComType));
        m_pParView->StartReadAndSave();
    });
    r.OnCommand(ID_TESTBENCH_READ_SAVE_BT, [this] {
        if (!TestBenchCommandsAvailable(CurrentState()) || CJobDispatcher::IsBusy() || !m_pParView ||
            g_nTestBenchBtComPort == 0)
            return;
        // A Bluetooth serial port: its kind gives the long open window its link needs.
        g_nComPort = g_nTestBenchBtComPort;
        g_nComType = 2;
        SetInterfaceType(InterfaceTypeOfComKind(g_nComType));
        m_pParView->StartReadAndSave();
    });

    // Languages.
    for (unsigned id :
         {ID_LANG_GERMAN, ID_LANG_ENGLISH, ID_LANG_CZECH, ID_LANG_POLISH, ID_LANG_CHINESE, ID_LANG_RUSSIAN}) {
        r.OnCommand(id, [this, id] {
            UiLanguage().SwitchLanguage(LanguageOfCommand(id), 1, this);
            LanguageStateChanged();
            UpdateCommandUI();
        });
    }

    // Help.
    r.OnCommand(ID_MANUAL, [this] { OnManual(); });
    r.OnCommand(ID_MANUAL_NEW_GENERATION, [this] { OnManualNewGeneration(); });
    r.OnCommand(ID_APP_ABOUT, [this] {
        CAboutDlg dlg(this);
        dlg.DoModal();
    });
}

void CMainFrame::RegisterRules() {
    int count = 0;
    const unsigned* ids = RuledCommandIds(&count);
    for (int i = 0; i < count; ++i) {
        const unsigned id = ids[i];
        m_router.OnUpdate(id, [this, id](plat::CmdUI& ui) { ApplyCommandRule(id, CurrentState(), ui); });
    }
    // Commands that start a job are usable only when that job exists.
    auto needsJob = [this](unsigned id, unsigned job) {
        m_router.OnUpdate(id, [this, id, job](plat::CmdUI& ui) {
            ApplyCommandRule(id, CurrentState(), ui);
            if (!g_JobDispatcher.HasJob(job)) ui.Enable(false);
        });
    };
    needsJob(ID_READ_PARAMETERS, kJobReadAll);
    needsJob(ID_WRITE_PARAMETERS, kJobWrite);
    needsJob(ID_EEPROM_WRITE, kJobWriteChecked);
    needsJob(ID_TESTBENCH_READ_SAVE, kJobReadAll);
    needsJob(ID_TESTBENCH_READ_SAVE_BT, kJobReadAll);
    needsJob(ID_CONTROL_SYSTEM_SIM, kJobSimulation);
    needsJob(ID_PROFIBUS_TELEGRAM, kJobSimulation);
    // The compare needs the switch read only when it has to read the switches first.
    m_router.OnUpdate(ID_MIRADEX_COMPARE, [this](plat::CmdUI& ui) {
        const CommandState s = CurrentState();
        ApplyCommandRule(ID_MIRADEX_COMPARE, s, ui);
        if (DecideMiradexCompare(s) == MiradexCompareAction::ReadSwitches && !g_JobDispatcher.HasJob(kJobReadMiradex))
            ui.Enable(false);
    });
    m_router.OnUpdate(ID_CURVE_SAVE, [](plat::CmdUI& ui) { ui.Enable(CanSaveTorqueCurve()); });
    m_router.OnUpdate(ID_CURVE_RECORD, [](plat::CmdUI& ui) { ui.Enable(CanRecordTorqueCurve()); });
    m_router.OnUpdate(ID_CURVE_READ, [](plat::CmdUI& ui) { ui.Enable(CanRecordTorqueCurve()); });
    m_router.OnUpdate(ID_VIEW_TOOLBAR, [this](plat::CmdUI& ui) { ui.SetCheck(m_pToolBar && !m_pToolBar->isHidden()); });
    m_router.OnUpdate(ID_VIEW_STATUS_BAR,
                      [this](plat::CmdUI& ui) { ui.SetCheck(m_pStatusBar && !m_pStatusBar->isHidden()); });
}

// Both writes start like every job, through the view's StartJob: it refuses beside a running
// job and clears a cancel or stop request that an earlier job left behind. The pages store
// first, so their limits apply to what is sent, and then show it; the set they show is the
// user's set while the write and its read-back run.
void CMainFrame::OnWriteParameters() {
    if (CJobDispatcher::IsBusy()) return;
    g_nJobStartTick = plat::GetTickCount();
    if (m_pParView)
        m_pParView->StartJob(kJobWrite, 0);
    else
        g_JobDispatcher.StartJob(kJobWrite, 0);
}

void CMainFrame::OnEepromWrite() {
    if (CJobDispatcher::IsBusy()) return;
    if (plat::MessageBoxRes(kIdsAskFactoryWrite, 0, plat::MB_OKCANCEL | plat::MB_ICONQUESTION) != plat::IDOK) return;
    g_nJobStartTick = plat::GetTickCount();
    g_nFactoryWriteMode = 0;
    if (m_pParView)
        m_pParView->StartJob(kJobWriteChecked, 0);
    else
        g_JobDispatcher.StartJob(kJobWriteChecked, 0);
}

void CMainFrame::OnBtDisconnect() {
    if (RefuseLinkChangeDuringJob()) return;
    g_ComIO.DisconnectBluetooth();
    // The marks follow the interface that is left: none, or the COM port chosen after the
    // Bluetooth link.
    SetInterfaceType(g_nInterfaceType);
}

void CMainFrame::OnBluetooth() {
    // The search dialog belongs to the view; without one nothing happens.
    if (!m_pParView || RefuseLinkChangeDuringJob()) return;
    const BluetoothSearch search = m_bluetoothSearch ? m_bluetoothSearch : BluetoothSearch(RunBluetoothSearch);
    search(m_pParView, [this](int type) { SetInterfaceType(type); });
}

void CMainFrame::OnAsciiConvert() {
    CAsciiConvertDlg dlg(m_pDoc->GetPathName(), this);
    if (dlg.DoModal() != plat::IDOK) return;
    RunAsciiConversion(dlg, *m_pDoc);
}

void CMainFrame::OnLoadTorqueCurve() {
    LoadTorqueCurveCommand(this, [](int) {
        if (CPageKurvenaufnahme* page = CurvePage()) page->TakeCurves(g_TorqueCurveInfo);
    });
}

uint8_t CMainFrame::FontCharset() const {
    return UiLanguage().FontCharset();
}

void CMainFrame::OnMiradexCompare() {
    switch (DecideMiradexCompare(CurrentState())) {
        case MiradexCompareAction::ShowDialog: {
            // The switches were read before and the set comes from a file: compare at once.
            CDiaEinstMiradex dlg;
            dlg.DoModal();
            break;
        }
        case MiradexCompareAction::Nothing:
            break;
        case MiradexCompareAction::ReadSwitches:
            g_JobDispatcher.StartJob(kJobReadMiradex, 0);
            break;
    }
}
