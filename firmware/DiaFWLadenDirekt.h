#pragma once
// "Firmware laden": loads firmware into a running actuator over its own register protocol
// (no boot switch), or, with the box "mit Bootschalter" ticked, through the boot-switch roads:
// the serial bootstrap loader for older-generation files and the update scripts for VELOR
// containers. Mode 1 is the wired serial line, mode 2 Bluetooth.
//
// The serial uploads run on a worker thread (CUploadThread); what they report reaches this
// dialog's thread as queued calls, so the dialog stays responsive and "Abbrechen" (1381) sets
// the cancel flag every upload loop reads. The script road runs on its own timer.

#include <QIcon>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

#include "firmware/BootLoaderUpload.h"
#include "firmware/DirectUploadSequence.h"
#include "firmware/FwProtocol.h"
#include "firmware/ScriptUpload.h"
#include "firmware/UploadThread.h"
#include "link/ComIoFW.h"
#include "platform/Dialog.h"

class CDiaFWLadenDirekt : public plat::CDialog, public DirectUploadReport, private ScriptUploadReport {
    Q_OBJECT
public:
    static constexpr int IDD = 275;
    enum {
        IDC_CHECK_BOOT_SWITCH = 1266,
        IDC_LIST_STEPS = 1284,
        IDC_BUTTON_START = 1378,
        IDC_BUTTON_FILE = 1379,
        IDC_EDIT_PATH = 1380,
        IDC_BUTTON_CANCEL_UPLOAD = 1381,
        IDC_EDIT_STATUS = 1382,
        IDC_PROGRESS = 1385,
        IDC_STATIC_PERCENT = 1386,
        IDC_STATIC_OLD_QN = 1545,
        IDC_STATIC_OLD_MX = 1546,
        IDC_STATIC_VELOR_MX = 1555,
        IDC_STATIC_VELOR_QN = 1556,
        IDC_EDIT_LOG = 1588,
        IDC_STATIC_NIMBUS_MX = 1590,
    };
    enum { kModeSerial = 1, kModeBluetooth = 2 };
    // Images of the step list.
    enum { kImageOpen = 0, kImageDone = 1, kImageFailed = 2 };
    static constexpr unsigned kJobEndOfUpload = QueuedLoaderReport::kJobEndOfUpload;

    explicit CDiaFWLadenDirekt(int mode, QWidget* parent = nullptr);
    // An upload still running is cancelled without a question and waited for.
    ~CDiaFWLadenDirekt() override;

    // The folder the update scripts and "BSL.B86" are taken from (the program's by default).
    void SetProgramFolder(const QString& folder);
    // Boot-loader update mode of the program ("-UPDATEBOOT"): VELOR files with the boot switch.
    void SetUpdateBootMode(bool on) { m_bUpdateBoot = on; }

    // Handlers (public for tests).
    void OnChooseFirmwareFile();
    void OnStartUpload();
    void OnCancelUpload();
    void OnBootSwitchCheck();
    void UpdateControls();

    // What the uploads report (on the dialog's thread).
    void ClearSteps() override;
    void AddStep(unsigned textId) override;
    void AddStepText(unsigned textId, const QString& text, int image) override;
    void SetStepState(int image) override;
    void SetProgress(uint64_t part, uint64_t whole) override;
    void ShowStatus(int code) override;
    void EnableCancel(bool enable) override;
    bool AskYesNo(unsigned textId) override;
    // Adds text and, when asked, a line end to the log and keeps the log at its last line.
    void AppendLog(const QString& text, bool lineEnd) override;

    // One request/reply exchange on the dialog's own line with its own connection mask:
    // 1 success, 0 failure.
    int ProtocolTransaction(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs);

    // Where "Start" sends a file of `type`.
    enum class Road { BootLoader, Script, DirectClassic, DirectVelorPlain, DirectVelorMasked, Refused };
    static Road RoadFor(int type, bool bootSwitch, bool velorFilesAllowed);
    // A step line from string `textId` whose "%s" takes `text`; a version of strings 10506 and
    // 10507 is shown in the form of the file type.
    static QString StepLine(unsigned textId, const QString& text, int fileType);
    // The status-line string of a final status code.
    static unsigned StatusStringId(int code);
    // Whether VELOR containers may go through the boot-switch road here.
    bool VelorFilesAllowedHere() const;

    int Mode() const { return m_nMode; }
    int Baud() const { return m_nBaud; }
    int FileType() const { return m_nFileType; }
    int StepIndex() const { return m_nStepIndex; }
    int StepImage(int index) const;
    QString StepText(int index) const;
    int CancelFlag() const { return m_bCancel.load(); }
    int BootSwitch() const { return m_bBootSwitch; }
    int LastStatus() const { return m_nLastStatus; }
    const QString& LogText() const { return m_strLog; }
    bool IsUploading() const { return m_script.IsRunning() || m_worker.Running(); }
    CFwProtocol& Protocol() { return m_protocol; }
    CComIoFW& ComIo() { return m_comIo; }
    CScriptUpload& ScriptEngine() { return m_script; }
    // The step images 0, 1, 2 (16x16, drawn here).
    static QIcon StepIcon(int image);

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void UploadFinished(int status) override;
    void EnableStartControls(bool enable);
    void RunBootLoaderUpload();
    void RunScriptUpload();
    void RunDirectUpload(bool classic, bool masked);

    int m_nMode;
    int m_nBaud;
    QString m_strFirmwarePath;
    QString m_strLog;
    std::atomic<int> m_bCancel{0};
    uint8_t m_byComPort = 0;  // "Port" minus 1
    int m_nStepIndex = -1;
    int m_nFileType = 0;
    int m_bBootSwitch = 0;
    int m_nLastStatus = -1;
    bool m_bUpdateBoot = false;
    QString m_strLoaderPath;
    CScriptUpload m_script;
    CComIoFW m_comIo;
    CFwProtocol m_protocol{m_comIo};
    // The reports outlive the thread, which is joined first.
    QueuedLoaderReport m_loaderReport{m_worker, [this](const QString& text, bool lineEnd) { AppendLog(text, lineEnd); },
                                      [this](uint64_t sent, uint64_t total) { SetProgress(sent, total); }};
    QueuedDirectReport m_directReport{m_worker, *this, m_bCancel};
    CUploadThread m_worker{*this};
};
