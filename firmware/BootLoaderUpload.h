#pragma once
// The serial bootstrap loader road of the older generation (QN/MX files): the boot ROM is
// synchronised with 0x00 (answer 0xD5), the loader image "BSL.B86" goes out padded to 960
// bytes, the loader's text lines are logged until its ready byte 0x11, then every record
// (a length byte L and L + 4 further bytes) is sent and acknowledged with 0x11.
//
// Everything that can be checked is checked before the port opens: the loader file (a regular
// file of 1..960 bytes beside the program) and the whole firmware file (records that fill it
// exactly). Every wait is bounded and ends at a cancel, also a wait on the line in progress
// (the port's interrupt), so a line that talks on cannot hold the loader. Run() works straight through and
// blocks; the dialogs run it on a worker thread and get the reports passed to their thread.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

class CComIoFW;

class BootLoaderReport {
public:
    virtual ~BootLoaderReport() = default;
    // Adds text to the log; `lineEnd` ends the line after it.
    virtual void AppendLog(const QString& text, bool lineEnd) = 0;
    // An error box with the text `textId` and the caption "Fehler FW-Hochladen".
    virtual void ShowError(unsigned textId) = 0;
    // `sent` of `total` bytes of the firmware are acknowledged.
    virtual void SetProgress(uint64_t sent, uint64_t total) = 0;
    // A complete upload: the port is closed, the end-of-upload job may start.
    virtual void UploadComplete() = 0;
};

class CBootLoaderUpload {
public:
    enum Status {
        kStatusSuccess = 0,
        kStatusFailed = 6,  // cancelled
        kStatusFileError = 8,
        kStatusNoAnswer = 9,
        kStatusAckTimeout = 15,
    };
    static constexpr uint32_t kBaud = 38400;
    static constexpr int kLoaderSize = 960;
    static constexpr uint32_t kReadTimeoutMs = 2000;
    static constexpr int kSyncAttempts = 10;       // failed passes allowed before giving up
    static constexpr int kSilentReadsAllowed = 4;  // acknowledgement: the fifth silent read in a row ends
    // The loader may erase its flash before it is ready: its ready byte is waited for until the
    // loader has been silent this long, or for this long in all (a loader that talks on).
    static constexpr uint32_t kReadySilenceMs = 60000;
    static constexpr uint32_t kReadyWaitMs = 120000;

    static constexpr unsigned IDS_CAPTION = 10058;  // "Fehler FW-Hochladen"

    // For its lifetime a cancel also ends the port's read or drain in progress.
    CBootLoaderUpload(CComIoFW& port, BootLoaderReport& report, const std::atomic<int>& cancel);
    ~CBootLoaderUpload();
    CBootLoaderUpload(const CBootLoaderUpload&) = delete;
    CBootLoaderUpload& operator=(const CBootLoaderUpload&) = delete;

    // The whole road for COM `comPort` (1..99); returns the final status.
    int Run(int comPort, const QString& firmwarePath, const QString& loaderPath);

    // The records of an older-generation file fill it exactly (at least one).
    static bool CheckRecords(const QByteArray& file);
    // "<program folder>/BSL.B86".
    static QString DefaultLoaderPath();

private:
    bool Cancelled() const { return m_cancel.load() != 0; }
    // The port failed (hung up), rather than only stayed silent.
    bool LineLost() const;
    void LogLine(unsigned textId);
    void LogLine(const QString& text);
    void Error(unsigned textId);
    int Synchronise();
    int SendAll(const uint8_t* data, size_t size);
    int WaitForReady(QString& line);
    int SendRecords(const QByteArray& file, QString& line);

    CComIoFW& m_port;
    BootLoaderReport& m_report;
    const std::atomic<int>& m_cancel;
    bool m_recordsSent = false;
};
