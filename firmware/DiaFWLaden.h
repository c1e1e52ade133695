#pragma once
// "Firmware hochladen": loads firmware into an actuator whose boot switch was set by hand.
// A VELOR container (VQN/VMX ".bin") goes through the update script of its variant, with the
// script's output shown live in the log; a file of the older generation (QN/MX) goes through
// the serial bootstrap loader, which runs on a worker thread of the dialog and reports back
// to the dialog's thread.

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "firmware/BootLoaderUpload.h"
#include "firmware/ScriptUpload.h"
#include "firmware/UploadThread.h"
#include "link/ComIoFW.h"
#include "platform/Dialog.h"

class CDiaFWLaden : public plat::CDialog, private ScriptUploadReport {
    Q_OBJECT
public:
    static constexpr int IDD = 223;
    enum {
        IDC_BUTTON_START = 1153,
        IDC_BUTTON_DESCRIPTION = 1154,
        IDC_PROGRESS = 1156,
        IDC_EDIT_FILE_NAME = 1159,
        IDC_BUTTON_FILE = 1160,
        IDC_EDIT_LOG = 1554,
    };
    static constexpr int kProgressRange = 200000;
    static constexpr unsigned kJobEndOfUpload = QueuedLoaderReport::kJobEndOfUpload;

    explicit CDiaFWLaden(QWidget* parent = nullptr);
    // A loader still running is cancelled and waited for.
    ~CDiaFWLaden() override;

    // The folder the update scripts and "BSL.B86" are taken from (the program's by default).
    void SetProgramFolder(const QString& folder);

    // Handlers (public for tests).
    void OnChooseFirmwareFile();
    void OnStartUpload();
    void OnDescription();

    int FileType() const { return m_nFileType; }
    int CancelFlag() const { return m_bCancel.load(); }
    const QString& LogText() const { return m_strLog; }
    // Status of the last script run (CScriptUpload codes); -1 before the first.
    int LastStatus() const { return m_nLastStatus; }
    bool IsUploading() const { return m_script.IsRunning() || m_loader.Running(); }
    CScriptUpload& ScriptEngine() { return m_script; }

    // Adds text to the log and keeps the log at its last line.
    void AppendLog(const QString& text, bool lineEnd) override;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void UploadFinished(int status) override;
    void EnableChoiceControls(bool enable);
    void StartBootLoader();
    void BootLoaderFinished(int status);
    void SetProgress(uint64_t sent, uint64_t total);

    QString m_strFirmwarePath;
    QString m_strFileName;
    QString m_strLog;
    std::atomic<int> m_bCancel{0};
    uint8_t m_byComPort = 0;  // "Port" minus 1
    int m_nFileType = 0;
    int m_nLastStatus = -1;
    QString m_strLoaderPath;
    CScriptUpload m_script;
    CComIoFW m_comIo;
    // The report outlives the thread, which is joined first.
    QueuedLoaderReport m_loaderReport{m_loader, [this](const QString& text, bool lineEnd) { AppendLog(text, lineEnd); },
                                      [this](uint64_t sent, uint64_t total) { SetProgress(sent, total); }};
    CUploadThread m_loader{*this};
};
