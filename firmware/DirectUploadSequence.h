#pragma once
// The two upload sequences of "Firmware laden" for an actuator that runs its firmware (no boot
// switch): the classic one for older-generation files (type 3) and the VELOR one (types 1, 2
// plain, 5, 6 masked). Both open the dialog's own serial line, open an access connection with
// CFwProtocol, check the actuator's version, start the erase through register 130 and stream
// the file. They run straight through and block; the dialog runs them on a worker thread and
// passes the reports to its own thread. The cancel flag is tested once per step.
//
// Each sequence is a loop of numbered states, one state per pass, ending in one common end
// state. Nothing goes on the line before the whole file has been read and checked, and every
// gate (control mode, version, file variant) comes before the erase: once register 130 has
// been written the actuator's firmware is gone until the transfer completes, so every end
// with a failure from then on adds the step line that sends the user to the boot-switch road,
// and a cancel by the user asks first. A forced cancel (the dialog goes away, for instance
// because the program ends) never asks: nobody could answer, so the upload ends as cancelled
// at the next step, gives the access back where it still can and closes the port; an erased
// actuator is left to the boot-switch road. Every wait is bounded; time comes from
// plat::GetTickCount. A cancel that needs no question also ends the wait on the line in
// progress (the port's interrupt), so a line that talks on cannot delay it.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "firmware/FwProtocol.h"

class CComIoFW;

// What a sequence tells its dialog. Called on the sequence's thread. The line appended last
// (by AddStep or AddStepText) is the current one.
class DirectUploadReport {
public:
    virtual ~DirectUploadReport() = default;
    // Empties the step list (step index -1).
    virtual void ClearSteps() = 0;
    // A new current step line with the text `textId` and the open image 0.
    virtual void AddStep(unsigned textId) = 0;
    // A step line formatted from `textId` (its "%s" or "%d" takes `text`) with image 1 or 2
    // (else 0).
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
    // Final status codes (the dialog's status table).
    enum Status {
        kStatusSuccess = 0,
        kStatusRunning = 3,
        kStatusWriteFailed = 5,
        kStatusFailed = 6,
        kStatusCancelled = 7,
        kStatusFileError = 8,
        kStatusLineGone = 9,
        kStatusActuatorTimeout = 10,
        kStatusCrcError = 11,
        kStatusWrongFileType = 16,
        kStatusControlNotLocal = 17,
        kStatusSecurityLock = 18,
    };
    // Values of the cancel flag.
    static constexpr int kCancelByUser = 1;  // "Abbrechen": asked first once past the erase
    static constexpr int kCancelForced = 2;  // the dialog goes away: ends without a question

    static constexpr uint32_t kTelegramTimeoutMs = 2000;
    static constexpr uint32_t kDialogBaud = 38400;  // mode 1; mode 2 stays at 9600
    static constexpr uint32_t kTelegramBaud = 9600;
    static constexpr uint32_t kEraseWaitMs = 20000;    // classic: the ready byte after the erase
    static constexpr uint32_t kStrayWindowMs = 20000;  // classic: stray answers to one record
    static constexpr int kNakRepeatsAllowed = 3;       // classic: 0x12 answers to one record
    static constexpr int kSilencesAllowed = 4;         // classic: the fifth silence ends
    static constexpr uint32_t kChunkSize = 512;        // VELOR: bytes per write
    static constexpr uint32_t kResultWaitMs = 500;     // VELOR: before the result is read

    // For its lifetime the sequence ends the port's reads and drains at a cancel that ends
    // the upload without a question (see CancelEndsWaits).
    CDirectUploadSequence(CComIoFW& port, DirectUploadReport& report, std::atomic<int>& cancel);
    ~CDirectUploadSequence();
    CDirectUploadSequence(const CDirectUploadSequence&) = delete;
    CDirectUploadSequence& operator=(const CDirectUploadSequence&) = delete;

    // COM `comPort` (1..99), mode 1 (serial) or 2 (Bluetooth); return the final status code.
    int RunClassic(int comPort, int mode, const QString& firmwarePath);
    int RunVelor(int comPort, int mode, bool masked, const QString& firmwarePath);

    // The checks before the port opens: an older-generation file of whole records, and a
    // VELOR container (judged unmasked) whose records lie inside it and carry ':' in byte 0
    // or 1 of their header.
    static bool CheckClassicFile(const QByteArray& file);
    static bool CheckVelorFile(const QByteArray& plain);

private:
    // What a pass leads to: the next state, the same state again, or the end state.
    enum class Pass { Next, Stay, End };
    // Step-list images.
    static constexpr int kImageOpen = 0;
    static constexpr int kImageDone = 1;
    static constexpr int kImageFailed = 2;
    static constexpr uint16_t kRegErase = 130;  // written to erase, read for the VELOR result

    // The loop of numbered states: `pass` runs state n, one per pass, and says where to go;
    // the cancel flag is tested before each pass. Ends in the common end state.
    int RunStates(bool velor, const std::function<Pass(int)>& pass);

    // Common start: status, step list, the file read whole and checked.
    bool Start(const QString& firmwarePath, bool velor);
    // State 0: the port at 9600, even parity, input drained.
    Pass OpenLine(int comPort);
    Pass WriteAccess(uint32_t value);
    // What both sequences do once connected: step 162 with access 0 (k = 0), access 120 (1),
    // the control check of register 10 (2).
    Pass Connect(int k);
    Pass CheckControl();
    // The step line "<version> -> Hochladen möglich".
    void VersionAccepted();
    // Registers 211..213 as a 9-digit number; false when not read or not nine digits.
    bool ReadVersion(uint64_t& version);
    Pass StartErase(int mode, bool withStep);
    // A raw write of the whole buffer, waited out on the line; a failure sets status 9 or 5.
    bool RawWrite(const uint8_t* data, uint32_t size);
    bool LineLost() const;
    // A forced cancel, or one by the user before the erase: it ends the upload without a
    // question, so a wait on the line need not run out first. Past the erase the user's
    // cancel waits for the end of the pass and is put as a question.
    bool CancelEndsWaits() const;
    // Tests the cancel flag; true when the sequence must end (status 7). Past the erase a
    // cancel by the user is put as a question; a forced one never is.
    bool CancelRequested();
    int End(bool velor);

    // Classic states.
    Pass ClassicVersion(int mode);
    Pass ClassicReopen();
    Pass ClassicWaitReady();
    Pass ClassicRecord();
    // VELOR states.
    Pass VelorVersion();
    Pass VelorVariant();
    Pass VelorFileType();
    Pass VelorStream(int state);
    Pass VelorResult();

    CComIoFW& m_port;
    DirectUploadReport& m_report;
    std::atomic<int>& m_cancel;
    CFwProtocol m_protocol;

    int m_comPort = 0;
    int m_mode = 1;
    int m_status = kStatusFailed;
    int m_fileType = 0;
    bool m_masked = false;
    bool m_resetAccess = true;
    bool m_pastErase = false;  // register 130 was written: the firmware may be gone
    QByteArray m_file;         // as stored
    QByteArray m_plain;        // VELOR: unmasked
    QByteArray m_wire;         // VELOR: what goes on the line after the flag byte
    uint64_t m_version = 0;
    QString m_versionText;  // as the step list shows it
    uint32_t m_code208 = 0;

    // Classic transfer.
    uint32_t m_eraseStart = 0;
    qsizetype m_at = 0;
    int m_naks = 0;
    int m_silences = 0;
    bool m_windowOpen = false;
    uint32_t m_windowStart = 0;

    // VELOR transfer.
    std::vector<qsizetype> m_offsets;  // record headers
    size_t m_block = 0;                // index into m_offsets
    bool m_inRecord = false;           // the current record's header has gone out
    uint32_t m_sent = 0;               // data bytes of the current record sent
    uint32_t m_length = 0;
};
