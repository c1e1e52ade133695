/*
 * Runs one upload at a time on a std::thread and hands everything it reports to the owner's thread
 * as queued Qt calls. Start posts the finished status back, and Ask turns a dialog question into a
 * blocking wait that the cancel flag can break. Each report method copies its arguments into the
 * posted call, so nothing on the worker's stack is used later.
 */
#include "firmware/UploadThread.h"

#include <chrono>
#include <future>
#include <memory>

#include "jobs/JobDispatcher.h"
#include "platform/MessageBox.h"

CUploadThread::~CUploadThread() {
    if (m_thread.joinable()) m_thread.join();
}

bool CUploadThread::Start(std::function<int()> work, std::function<void(int)> done) {
    // The thread stays joinable until the posted done call has joined it, so a second Start before
    // done has run is refused.
    if (m_thread.joinable()) return false;
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        const int status = work();
        Post([this, status, done = std::move(done)] {
            // The worker posts this as its last step, so the join waits only for the thread to
            // return; done may then call Start again.
            if (m_thread.joinable()) m_thread.join();
            done(status);
        });
    });
    return true;
}

void CUploadThread::Post(std::function<void()> f) {
    QMetaObject::invokeMethod(&m_owner, std::move(f), Qt::QueuedConnection);
}

bool CUploadThread::Ask(std::function<bool()> ask, const std::atomic<int>& cancel, bool fallback) {
    // Shared with the queued call, which may run after this wait has given up: then it asks
    // nothing any more.
    struct Question {
        std::promise<bool> answer;
        std::atomic<bool> abandoned{false};
    };
    auto question = std::make_shared<Question>();
    std::future<bool> result = question->answer.get_future();
    Post([question, ask = std::move(ask)] {
        // The promise lives in the shared Question, so setting it after Ask returned touches
        // nothing freed.
        if (!question->abandoned) question->answer.set_value(ask());
    });
    for (;;) {
        if (cancel.load() != 0) {
            question->abandoned = true;
            return fallback;
        }
        // The cancel flag is looked at every 20 ms while the answer is outstanding.
        if (result.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) return result.get();
    }
}

void QueuedLoaderReport::AppendLog(const QString& text, bool lineEnd) {
    // The log function is copied into the call, so the call does not reach back into this report.
    m_thread.Post([log = m_log, text, lineEnd] { log(text, lineEnd); });
}

void QueuedLoaderReport::ShowError(unsigned textId) {
    m_thread.Post([textId] { plat::MessageBoxRes(textId, CBootLoaderUpload::IDS_CAPTION, plat::MB_OK); });
}

void QueuedLoaderReport::SetProgress(uint64_t sent, uint64_t total) {
    m_thread.Post([progress = m_progress, sent, total] { progress(sent, total); });
}

void QueuedLoaderReport::UploadComplete() {
    // The actuator runs its new firmware: the job tells the user to set the switch back.
    m_thread.Post([] { g_JobDispatcher.StartJob(kJobEndOfUpload, 0); });
}

void QueuedDirectReport::ClearSteps() {
    m_thread.Post([t = &m_target] { t->ClearSteps(); });
}

void QueuedDirectReport::AddStep(unsigned textId) {
    m_thread.Post([t = &m_target, textId] { t->AddStep(textId); });
}

void QueuedDirectReport::AddStepText(unsigned textId, const QString& text, int image) {
    m_thread.Post([t = &m_target, textId, text, image] { t->AddStepText(textId, text, image); });
}

void QueuedDirectReport::SetStepState(int image) {
    m_thread.Post([t = &m_target, image] { t->SetStepState(image); });
}

void QueuedDirectReport::SetProgress(uint64_t part, uint64_t whole) {
    m_thread.Post([t = &m_target, part, whole] { t->SetProgress(part, whole); });
}

void QueuedDirectReport::ShowStatus(int code) {
    m_thread.Post([t = &m_target, code] { t->ShowStatus(code); });
}

void QueuedDirectReport::EnableCancel(bool enable) {
    m_thread.Post([t = &m_target, enable] { t->EnableCancel(enable); });
}

bool QueuedDirectReport::AskYesNo(unsigned textId) {
    return m_thread.Ask([t = &m_target, textId] { return t->AskYesNo(textId); }, m_cancel, false);
}
