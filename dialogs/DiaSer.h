#pragma once
// The one transfer-progress window: a caption naming the job, a bar and Cancel. The object
// lives for the whole run (g_dlgTransfer); its window exists only while a job shows progress.
// Cancel asks first and then raises g_bAbortRequested, which the running job acts on.

#include <QPointer>
#include <QString>

#include "jobs/TransferProgress.h"

class CDiaSerWindow;
namespace plat {
class CDialog;
}

class CDiaSer : public TransferProgress {
public:
    static constexpr int kTemplateId = 159;
    static constexpr int kIdProgress = 1031;
    static constexpr int kIdText = 1773;

    CDiaSer();
    ~CDiaSer() override;
    CDiaSer(const CDiaSer&) = delete;
    CDiaSer& operator=(const CDiaSer&) = delete;

    // Creates the window with `title` as its caption and the bar at 0 of 0..steps; a window that
    // still exists is reused. The window belongs to the topmost modal window (else the main
    // window) and follows it while the job runs, so that Cancel can always be clicked.
    void Start(const QString& title, uint16_t steps) override;
    // Beyond the range the bar stays full.
    void SetPos(int pos) override;
    void HideText() override;
    void Destroy() override { DestroyWindow(); }
    bool Exists() const override;
    bool IsAsking() const override;
    unsigned QuestionBetweenSteps() const override;
    // An open Cancel question goes as if answered "Nein": its job has ended.
    void DropQuestion() override;
    // As Cancel answered Yes: the abort request is raised and the window hidden until the job
    // gives it up.
    void CancelByUser() override;

    // False when there is no window. A window whose Cancel question (or a question that took it
    // as its owner) is still open is only given up; it deletes itself once the question is
    // answered, and a "Ja" to its Cancel question then still stops the job run it was asked in.
    bool DestroyWindow();
    // The window while it exists (tests look at its controls).
    plat::CDialog* Window() const;

private:
    // Guarded: a window shown under a modal dialog is a child of it, and Qt deletes children
    // with their parent (the window moves away when the dialog hides, before it is deleted).
    QPointer<CDiaSerWindow> m_pWindow;
    // A given-up window whose question is still open.
    QPointer<CDiaSerWindow> m_pGivenUp;
};

// The program's one progress window; start-up installs it with InstallTransferWindow.
extern CDiaSer g_dlgTransfer;
