#pragma once
// The two upload sequences of "Firmware laden" for an actuator that runs its firmware (no boot
// switch): the classic one for older-generation files (type 3) and the VELOR one (types 1, 2
// plain, 5, 6 masked). Both open the dialog's own serial line, open an access connection with
// CFwProtocol, check the actuator's version, start the erase through register 130 and stream
// the file. They run straight through and block; the dialog runs them on a worker thread and
// passes the reports to its own thread. The cancel flag is tested once per step.

#include <QString>
#include <atomic>
#include <cstdint>

class CComIoFW;

// What a sequence tells its dialog. Called on the sequence's thread.
class DirectUploadReport {
public:
    virtual ~DirectUploadReport() = default;
    // Empties the step list (step index -1).
    virtual void ClearSteps() = 0;
    // A new current step line with the text `textId` and the open image 0.
    virtual void AddStep(unsigned textId) = 0;
    // A step line formatted from `textId` (its "%s" takes `text`) with image 1 or 2 (else 0).
    virtual void AddStepText(unsigned textId, const QString& text, int image) = 0;
    // The current step line's image: 1 done, 2 failed, else 0.
    virtual void SetStepState(int image) = 0;
    virtual void SetProgress(uint64_t part, uint64_t whole) = 0;
    // The status line (final status codes and 3 "läuft").
    virtual void ShowStatus(int code) = 0;
    // Button "Abbrechen" of a running upload.
    virtual void EnableCancel(bool enable) = 0;
    // A Yes/No question; true for Yes. Default answer No.
    virtual bool AskYesNo(unsigned textId) = 0;
};

class CDirectUploadSequence {
public:
    CDirectUploadSequence(CComIoFW& port, DirectUploadReport& report, std::atomic<int>& cancel)
        : m_port(port), m_report(report), m_cancel(cancel) {}

    // COM `comPort` (1..99), mode 1 (serial) or 2 (Bluetooth); return the final status code.
    int RunClassic(int comPort, int mode, const QString& firmwarePath);
    int RunVelor(int comPort, int mode, bool masked, const QString& firmwarePath);

private:
    CComIoFW& m_port;
    DirectUploadReport& m_report;
    std::atomic<int>& m_cancel;
};
