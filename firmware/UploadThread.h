#pragma once
// The worker thread both firmware dialogs run their serial uploads on, and the reports that
// carry what an upload tells from that thread to the dialog's thread. The dialog's thread never
// waits for the upload: it only receives queued calls. Reports still queued when the dialog
// goes are dropped with it.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "firmware/BootLoaderUpload.h"
#include "firmware/DirectUploadSequence.h"

class CUploadThread {
public:
    // `owner` is the object (the dialog) whose thread receives the reports.
    explicit CUploadThread(QObject& owner) : m_owner(owner) {}
    // Waits for a running upload; the owner has set the cancel flag before.
    ~CUploadThread();
    CUploadThread(const CUploadThread&) = delete;
    CUploadThread& operator=(const CUploadThread&) = delete;

    // Runs `work` on a new thread; once it returned, `done` gets its status on the owner's
    // thread, after the thread was joined. False (nothing started) while one runs.
    bool Start(std::function<int()> work, std::function<void(int)> done);
    bool Running() const { return m_thread.joinable(); }

    // Calls `f` on the owner's thread later.
    void Post(std::function<void()> f);
    // Calls `ask` on the owner's thread and waits for its answer. A cancel while it waits
    // gives `fallback` at once (the answer coming later is dropped).
    bool Ask(std::function<bool()> ask, const std::atomic<int>& cancel, bool fallback);

private:
    QObject& m_owner;
    std::thread m_thread;
};

// The bootstrap loader's reports, from the worker to the dialog: the log and the progress go to
// the dialog's own functions, errors become boxes with the caption "Fehler FW-Hochladen", and a
// complete upload starts the end-of-upload job (the port is closed by then).
class QueuedLoaderReport : public BootLoaderReport {
public:
    static constexpr unsigned kJobEndOfUpload = 17;

    QueuedLoaderReport(CUploadThread& thread, std::function<void(const QString&, bool)> log,
                       std::function<void(uint64_t, uint64_t)> progress)
        : m_thread(thread), m_log(std::move(log)), m_progress(std::move(progress)) {}

    void AppendLog(const QString& text, bool lineEnd) override;
    void ShowError(unsigned textId) override;
    void SetProgress(uint64_t sent, uint64_t total) override;
    void UploadComplete() override;

private:
    CUploadThread& m_thread;
    std::function<void(const QString&, bool)> m_log;
    std::function<void(uint64_t, uint64_t)> m_progress;
};

// The direct upload's reports, from the worker to `target` on the dialog's thread; a question
// blocks the worker until the dialog answered (or the upload is cancelled: answer No).
class QueuedDirectReport : public DirectUploadReport {
public:
    QueuedDirectReport(CUploadThread& thread, DirectUploadReport& target, const std::atomic<int>& cancel)
        : m_thread(thread), m_target(target), m_cancel(cancel) {}

    void ClearSteps() override;
    void AddStep(unsigned textId) override;
    void AddStepText(unsigned textId, const QString& text, int image) override;
    void SetStepState(int image) override;
    void SetProgress(uint64_t part, uint64_t whole) override;
    void ShowStatus(int code) override;
    void EnableCancel(bool enable) override;
    bool AskYesNo(unsigned textId) override;

private:
    CUploadThread& m_thread;
    DirectUploadReport& m_target;
    const std::atomic<int>& m_cancel;
};
