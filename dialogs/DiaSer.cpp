#include "dialogs/DiaSer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <utility>

#include "dialogs/DiaSerPlacement.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

Q_LOGGING_CATEGORY(lcProgressWindow, "comtorva.progress.window", QtInfoMsg)

namespace {
constexpr unsigned kIdsCancelTransfer = 10013;
constexpr unsigned kIdbTransfer = 163;  // the icon beside the bar
// Room a title bar takes besides the title: the window icon and the close, minimise and
// maximise buttons of common window managers.
constexpr int kTitleBarButtonsWidth = 150;
}  // namespace

// The window of template 159; Cancel, Esc and the close box come to OnCancel.
class CDiaSerWindow : public plat::CDialog {
public:
    CDiaSerWindow() : plat::CDialog(CDiaSer::kTemplateId) {
        // A window a job step opens (or opens anew) never takes the keyboard from the window the
        // user works in, a question least of all.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    // True while the Cancel question is open: OnCancel (and the box) are on the stack, and the
    // question has not been taken down.
    bool IsAsking() const { return m_bAsking && !m_bWithdrawn; }
    // True while OnCancel is on the stack, its question answered or taken down or not.
    bool InCancel() const { return m_bAsking; }
    // The job run the open question was asked in (0: none went on).
    unsigned AskedRun() const { return m_nAskedRun; }
    // True while a window of its own is open: a question of someone else's that took this
    // window as its owner because it was the active one (the close's transfer question, say).
    bool HoldsOpenWindow() const {
        const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* w : children)
            if (w->isWindow() && w->isVisible()) return true;
        return false;
    }
    // The step that showed the window ended while its question, or a window of its own, was
    // open: the window goes once that is answered.
    void DeleteWhenAnswered() {
        m_bGivenUp = true;
        m_bWanted = false;
        m_bShowUnderOwner = false;
        // Its question was taken down already: nothing keeps it on the screen.
        if (m_bWithdrawn && !HoldsOpenWindow()) hide();
    }

    // A modal window blocks every window that is not its own, so Cancel stays clickable only
    // while the window belongs to the topmost modal window. It follows that window from the
    // start of the job on: a modal window opening on top takes it along as it shows; when its
    // owner hides, it goes to the topmost modal window left, else to the main window.
    void FollowModalWindows() {
        qApp->installEventFilter(this);
        MoveUnder(TopModal());
    }
    // After the Cancel question, or once the window system blocked the window: the windows may
    // have changed meanwhile.
    void FollowTopModal() {
        if (QuestionUp()) return;
        QWidget* top = TopModal();
        // Standing behind a modal window that left no room beside it: blocked by it on purpose.
        if (m_pBehind && top == m_pBehind) return;
        if ((top ? top : plat::GetMainWnd()) == parentWidget()) {
            if (ShowAgainIfBlocked())
                QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
            return;
        }
        MoveUnder(top);
    }
    // Once the owner is up: beside it (when not placed there yet), wholly on its screen, and
    // above it. A modal owner it cannot stand beside without covering part of it keeps the top
    // of the stack and the keyboard; this window then stands below it.
    void FollowOwner() {
        if (!IsWindow() || !isVisible() || m_pBehind) return;
        QWidget* owner = parentWidget();
        if (!m_bPlaced && owner && owner->isVisible() && !PlaceBesideOwner()) {
            StandBehind(owner);
            return;
        }
        raise();
    }
    // The job has ended under the open Cancel question: the question goes as if answered "Nein".
    // A given-up window goes from the screen with it unless a window of its own still stands;
    // it is deleted once the question's handler has returned.
    void WithdrawQuestion() {
        if (!IsAsking() || !plat::WithdrawMessageBox(m_nQuestionBox, plat::IDNO)) return;
        m_bWithdrawn = true;
        if (m_bGivenUp && !HoldsOpenWindow()) HideUntilDestroyed();
    }
    // A new window: beside its owner with its final size. From now on it stays on the screen
    // until Cancel is confirmed or the job gives it up. Made while a modal window stands that
    // leaves no room beside it (a step's window shown anew under a dialog the user opened), it
    // stands below that window, as one that was up before the modal window opened does.
    // The window is not shown yet: it is mapped where it belongs, never first where the window
    // system puts a new window (centred over its owner, over the very question it must not cover).
    void PlaceNew() {
        m_bWanted = true;
        QWidget* owner = parentWidget();
        if (!PlaceBesideOwner() && owner && owner->isVisible()) {
            StandBehind(owner);
            return;
        }
        show();
        raise();
    }
    // Cancel confirmed: out of sight until the job gives the window up.
    void HideUntilDestroyed() {
        m_bWanted = false;
        m_bShowUnderOwner = false;
        hide();
    }

protected:
    // Looks again once the window system has settled: single shots on the program's timers
    // (so a test's clock drives them as it drives the jobs).
    void OnTimer(unsigned id) override {
        KillTimer(id);
        if (id == kCheckShownTimer)
            ShowAgainIfTakenOff();
        else if (id == kKeepClearTimer)
            KeepClearOfOwner();
        else if (id == kBehindTimer)
            KeepBehind();
        else if (id == kGiveBackTimer)
            GiveKeyboardBack();
        else if (id == kGuardTimer)
            GuardModalWindow();
    }
    // The icon static of the template has no id of its own.
    bool OnInitDialog() override {
        plat::CDialog::OnInitDialog();
        if (auto* icon = findChild<QLabel*>(QStringLiteral("icon")))
            icon->setPixmap(plat::LoadBitmapResource(kIdbTransfer));
        return true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            // The user's click: this window may have the keyboard now.
            m_bGiveKeyboardBack = false;
        }
        if (type == QEvent::WindowActivate && watched != this && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && !Owns(static_cast<QWidget*>(watched))) {
            // Where the keyboard goes back to should a window manager hand it to this window.
            m_pHadKeyboard = static_cast<QWidget*>(watched);
        }
        if (type == QEvent::WindowActivate && watched == parentWidget()) {
            // The window manager raised the owner (a click on it, say): the progress window
            // stays above it.
            QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
        } else if (type == QEvent::Expose && watched == windowHandle()) {
            // Taken off the screen by the window manager? Looked at once the window system has
            // settled: our own hide and show during a move come as such events as well.
            if (windowHandle()->isExposed())
                m_nShowAgain = 0;
            else
                SetTimer(kCheckShownTimer, kSettleMs);
        } else if ((type == QEvent::Show || type == QEvent::ShowToParent || type == QEvent::Hide ||
                    type == QEvent::Move || type == QEvent::Resize) &&
                   watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (type == QEvent::Show && w->isWindow() && w->isModal() && m_bAsking && !m_pQuestion) {
                // The Cancel question itself, the first window shown while it is asked.
                m_pQuestion = w;
            } else if (type == QEvent::Show && w->isWindow() && w->isModal() && !QuestionUp() && !Owns(w)) {
                // Sent before the window appears: the window moves first, so it is never
                // blocked by it, and shows once the modal window is out.
                MoveUnder(w, true);
            } else if ((type == QEvent::Move || type == QEvent::Resize) && m_pOwner && !m_pBehind &&
                       (w == m_pOwner || w == this)) {
                // A window manager may still place the modal window, or this one, after the
                // window showed, and the user may drag either: looked at once they have settled.
                SetTimer(kKeepClearTimer, kKeepClearMs);
            } else if (type == QEvent::ShowToParent && w == m_pOwner && !QuestionUp()) {
                // The owner is up and now the topmost modal window to the window system.
                if (!ShowUnderOwner()) ShowAgainIfBlocked();
            } else if (type == QEvent::Hide && m_bGivenUp && !m_bAsking && w->parentWidget() == this && w->isWindow() &&
                       !HoldsOpenWindow()) {
                // The last window of its own closed; its caller's stack has let go of it by the
                // time the deferred delete comes.
                deleteLater();
            } else if (type == QEvent::Hide && w == m_pOwner && w->isHidden()) {
                // Now, not later: the owner may be deleted right after, and its child windows
                // with it. The window system no longer counts it among the modal windows.
                MoveUnder(QuestionUp() ? nullptr : TopModal());
            }
        }
        return plat::CDialog::eventFilter(watched, event);
    }
    bool event(QEvent* e) override {
        // A modal window this one did not see open (one shown before it existed, or while the
        // Cancel question was open): follow it once the window system has finished with it.
        if (e->type() == QEvent::WindowBlocked) {
            m_bBlocked = true;
            QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowTopModal, Qt::QueuedConnection);
        } else if (e->type() == QEvent::WindowUnblocked) {
            m_bBlocked = false;
        } else if (e->type() == QEvent::Show) {
            // However it shows (a job step opens it over the main window or under a question,
            // or a dialog takes it along as that opens), some window managers give it the
            // keyboard all the same, in spite of the request not to activate it.
            m_bGiveKeyboardBack = !QuestionUp();
            m_nGiveBack = 0;
            SetTimer(kGuardTimer, kGuardMs);
        } else if (e->type() == QEvent::WindowActivate && m_bGiveKeyboardBack && !QuestionUp()) {
            // Each time until the user clicks it: a window manager may hand it the keyboard more
            // than once as it maps and stacks the windows.
            QMetaObject::invokeMethod(this, &CDiaSerWindow::GiveKeyboardBack, Qt::QueuedConnection);
        }
        return plat::CDialog::event(e);
    }

    void OnCancel() override {
        // The job's timers keep running in the box's event loop, so the job may end (and give
        // up this window) before the user answers.
        QPointer<CDiaSerWindow> self(this);
        m_bAsking = true;
        m_bWithdrawn = false;
        m_nAskedRun = CJobDispatcher::CurrentRun();
        const int answer =
            plat::MessageBoxRes(kIdsCancelTransfer, 0, plat::MB_YESNO | plat::MB_ICONEXCLAMATION, &m_nQuestionBox);
        if (!self) return;
        m_bAsking = false;
        m_bWithdrawn = false;
        m_nQuestionBox = 0;
        m_pQuestion = nullptr;
        FollowTopModal();
        if (m_bGivenUp) {
            // The answer still reaches the run it was asked in, which waits for it at its next
            // step; a job that ended took its question along, and one started since never sees it.
            if (answer == plat::IDYES && m_nAskedRun != 0 && m_nAskedRun == CJobDispatcher::CurrentRun())
                g_bAbortRequested = 1;
            deleteLater();
            return;
        }
        if (answer != plat::IDYES || !IsWindow()) return;
        g_bAbortRequested = 1;
        // Hidden only: the job destroys the window when it sees the request.
        HideUntilDestroyed();
    }

private:
    // True when `w` is this window or one of its own (the Cancel question may be).
    bool Owns(const QWidget* w) const {
        for (; w; w = w->parentWidget())
            if (w == this) return true;
        return false;
    }
    // Beside the owner's frame, with the whole frame, title bar included, inside the available
    // area of the owner's screen. Beside the main window: right of it, else left of it, else over
    // its middle. Beside a modal window (a question or dialog the user must answer): wherever
    // it covers no part of it; false when the screen has no such place.
    static constexpr int kClearGap = 12;
    bool PlaceBesideOwner() {
        const QWidget* owner = parentWidget();
        if (!owner) return true;
        const QMargins frame = EstimatedFrame(this);
        const QSize outer = size().grownBy(frame);
        const QRect around = FrameOf(owner);
        const QScreen* screen = QGuiApplication::screenAt(around.center());
        if (!screen) screen = owner->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        QPoint at(around.right() + 1, around.top());
        bool clearOfOwner = true;
        if (m_pOwner && owner == m_pOwner) {
            // A few pixels to spare: the window manager may tell the question's frame only after
            // this placement, a border wider than the one estimated.
            const QRect keepClear = around.marginsAdded(QMargins(kClearGap, kClearGap, kClearGap, kClearGap));
            const std::optional<QPoint> clear = PlaceClearOf(area, keepClear, outer);
            // No such place: it will stand below the modal window, where it shows most of itself.
            clearOfOwner = clear.has_value();
            at = clear ? *clear : PlaceLeastCovered(area, around, outer);
        } else {
            if (!area.isEmpty() && at.x() + outer.width() > area.right() + 1) {
                at.setX(around.left() - outer.width());
                if (at.x() < area.left()) at = around.center() - QPoint(outer.width() / 2, outer.height() / 2);
            }
            if (!area.isEmpty()) {
                at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - outer.width())));
                at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - outer.height())));
            }
        }
        // The client area goes inside the frame the window manager adds around it.
        setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size()));
        qCDebug(lcProgressWindow) << "placed" << geometry() << "beside" << around
                                  << (clearOfOwner ? "clear" : "no room");
        m_bPlaced = true;
        return clearOfOwner;
    }
    // The window manager's frame around `first`: its own once known, else that of this window
    // or of the main window (the same manager frames them alike).
    QMargins EstimatedFrame(const QWidget* first) const {
        const QWidget* mainWnd = plat::GetMainWnd();
        for (const QWidget* w : {first, static_cast<const QWidget*>(this), mainWnd}) {
            if (!w || !w->isVisible()) continue;
            const QRect outer = w->frameGeometry();
            const QRect inner = w->geometry();
            const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
            if (!m.isNull()) return m;
        }
        return {};
    }
    // A window's frame on the screen; a window just shown, whose frame the window manager has
    // not told yet, gets the frame its neighbours have.
    QRect FrameOf(const QWidget* w) const { return w->geometry().marginsAdded(EstimatedFrame(w)); }
    // No room beside the modal window `owner`: this window goes to the main window (a window
    // manager keeps a window above the one it belongs to) and below the modal window, which
    // stays on top with the keyboard. Once the modal window goes, it comes back above its owner.
    void StandBehind(QWidget* owner) {
        qCDebug(lcProgressWindow) << "behind" << owner->windowTitle() << "at" << geometry();
        m_pBehind = owner;
        QWidget* mainWnd = plat::GetMainWnd();
        if (mainWnd && mainWnd != parentWidget()) setParent(mainWnd, windowFlags());
        if (!isVisible()) show();
        // Above the main window, the modal window above it. A window manager that takes a window
        // just shown (or shown anew under another owner) in only after these requests stacks it
        // as it likes: the order is asserted again once it has settled.
        raise();
        owner->raise();
        owner->activateWindow();
        m_nBehindChecks = 0;
        SetTimer(kBehindTimer, kSettleMs);
    }
    // Standing behind a modal window: still between it and the main window.
    void KeepBehind() {
        if (!m_pBehind || !isVisible() || QuestionUp()) return;
        qCDebug(lcProgressWindow) << "keep behind" << m_pBehind->windowTitle() << m_nBehindChecks;
        raise();
        m_pBehind->raise();
        if (++m_nBehindChecks < kMaxBehindChecks) SetTimer(kBehindTimer, kSettleMs);
    }
    // The modal window or this one moved: should this one now cover part of the modal window, it
    // is placed anew. A window manager that keeps moving it back is not fought for ever.
    // Once it has been placed anew often enough, it stands below the modal window instead: a
    // window that covers part of a question the user must answer is worse than one behind it.
    void KeepClearOfOwner() {
        QWidget* owner = parentWidget();
        if (!m_pOwner || owner != m_pOwner || m_pBehind || QuestionUp() || !isVisible() || !owner->isVisible()) return;
        if (!FrameOf(this).intersects(FrameOf(owner))) return;
        qCDebug(lcProgressWindow) << "over" << owner->windowTitle() << "at" << frameGeometry() << FrameOf(owner)
                                  << m_nReplaced;
        if (++m_nReplaced > kMaxReplace) {
            StandBehind(owner);
            return;
        }
        m_bPlaced = false;
        FollowOwner();
    }
    // Looked at every little while as long as a modal window not its own stands: whatever
    // happened meanwhile (a window manager that placed it, or its owner, elsewhere; an event
    // missed while the window system was busy), it belongs to that modal window and covers no
    // part of it, or it stands behind it.
    void GuardModalWindow() {
        if (!IsWindow() || !isVisible() || QuestionUp()) return;
        QWidget* top = TopModal();
        if (!top || !top->isVisible()) return;
        SetTimer(kGuardTimer, kGuardMs);
        if (m_pBehind) {
            if (m_pBehind != top) FollowTopModal();
            return;
        }
        if (parentWidget() != top) {
            qCDebug(lcProgressWindow) << "not under" << top->windowTitle();
            MoveUnder(top);
            return;
        }
        KeepClearOfOwner();
    }
    // The topmost modal window, unless it is one of this window's own.
    QWidget* TopModal() const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && !Owns(modal) ? modal : nullptr;
    }
    // The window system judged the window when it last showed: moved under a modal window about
    // to show, it was judged against the modal window topmost then, which the new one need not
    // belong to (a dialog that belongs to the main window, opened from a modal dialog). Showing a
    // modal window never unblocks other windows, so a blocked window shows anew to be judged
    // against the modal window now topmost. True when it did.
    bool ShowAgainIfBlocked() {
        if (!m_bBlocked || !isVisible()) return false;
        hide();
        show();
        return true;
    }
    // Some window managers take a transient window off the screen when the window it belonged
    // to goes (a question answered "Nein"), even when it has moved to another owner meanwhile;
    // the program still counts it as shown. It comes back while its owner is on the screen.
    void ShowAgainIfTakenOff() {
        QWindow* handle = windowHandle();
        if (!m_bWanted || QuestionUp() || !isVisible() || !handle || handle->isExposed()) return;
        const QWidget* owner = parentWidget();
        if (!owner || !owner->isVisible() || owner->isMinimized()) return;
        // A manager that keeps taking it off is not fought for ever.
        if (++m_nShowAgain > kMaxShowAgain) return;
        hide();
        show();
        QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
        SetTimer(kCheckShownTimer, kSettleMs);
    }
    // The window manager made this window the active one, the user did not: the keyboard goes
    // back to the question or dialog that holds the user, else to the window the user worked in
    // (the main window, as a rule). A window manager busy mapping and stacking may drop the
    // request or hand the keyboard back here after it: looked at again once it has settled.
    void GiveKeyboardBack() {
        if (QuestionUp() || !m_bGiveKeyboardBack || !isActiveWindow()) return;
        QWidget* to = KeyboardOwner();
        if (!to) return;
        qCDebug(lcProgressWindow) << "keyboard back to" << to->windowTitle() << m_nGiveBack;
        to->activateWindow();
        if (++m_nGiveBack < kMaxGiveBack) SetTimer(kGiveBackTimer, kSettleMs);
    }
    // The window the keyboard belongs to while this one has it without the user's asking.
    QWidget* KeyboardOwner() const {
        const auto usable = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized(); };
        if (QWidget* modal = TopModal(); usable(modal)) return modal;
        if (usable(m_pOwner)) return m_pOwner;
        // A window a modal one blocks cannot take the keyboard; no modal window stands here.
        if (usable(m_pHadKeyboard) && !Owns(m_pHadKeyboard)) return m_pHadKeyboard;
        QWidget* mainWnd = plat::GetMainWnd();
        return usable(mainWnd) ? mainWnd : nullptr;
    }
    // Makes the window a child of `owner` (a modal window), or of the main window when null;
    // a window the job shows stays shown. Once the owner is up (a modal window about to show
    // has its place only after its show), the window goes beside it and above it.
    void MoveUnder(QWidget* owner, bool ownerShowing = false) {
        qCDebug(lcProgressWindow) << "under" << (owner ? owner->windowTitle() : QStringLiteral("main window"));
        m_pOwner = owner;
        m_nReplaced = 0;
        const bool wasBehind = m_pBehind != nullptr;
        m_pBehind = nullptr;
        QWidget* parent = owner ? owner : plat::GetMainWnd();
        if (parent == parentWidget()) {
            // It stood behind a modal window under the same parent: back above it.
            if (wasBehind && isVisible()) {
                m_bPlaced = false;
                QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
            }
            return;
        }
        const bool shown = isVisible() || m_bWanted;
        setParent(parent, windowFlags());
        if (owner) SetTimer(kGuardTimer, kGuardMs);
        m_bPlaced = false;
        m_bShowUnderOwner = false;
        if (!shown) return;
        if (ownerShowing) {
            // Mapped before its owner, the window would belong to a window the window manager
            // does not know yet; openbox then stacks it as a window of its own, below the main
            // window. It shows as soon as the owner's show has gone out, still within that show.
            m_bShowUnderOwner = true;
            return;
        }
        show();
        QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
    }
    // True when the window was waiting for its owner's show and is shown now.
    bool ShowUnderOwner() {
        if (!std::exchange(m_bShowUnderOwner, false) || isVisible()) return false;
        show();
        QMetaObject::invokeMethod(this, &CDiaSerWindow::FollowOwner, Qt::QueuedConnection);
        return true;
    }

    // The Cancel question is on the screen. Its answer is taken only when the box's event loop
    // has returned, which a dialog the user opened right after the answer can hold up (its own
    // loop runs inside): the window follows that dialog meanwhile as it follows any other.
    bool QuestionUp() const { return IsAsking() && (!m_pQuestion || m_pQuestion->isVisible()); }

    bool m_bAsking = false;
    bool m_bWithdrawn = false;         // the open question was taken down: its job has ended
    unsigned m_nQuestionBox = 0;       // the open question's box (plat::WithdrawMessageBox)
    QPointer<QWidget> m_pQuestion;     // the Cancel question's window while it is asked
    bool m_bGiveKeyboardBack = false;  // shown, and not clicked since
    QPointer<QWidget> m_pHadKeyboard;  // the last other window of the program that was active
    int m_nGiveBack = 0;               // keyboard handed back since the window last showed
    bool m_bGivenUp = false;
    bool m_bWanted = false;          // on the screen for the job, from its first placing on
    bool m_bShowUnderOwner = false;  // to show once the modal window it went under is out
    static constexpr unsigned kCheckShownTimer = 1;
    static constexpr unsigned kKeepClearTimer = 2;
    static constexpr unsigned kBehindTimer = 3;
    static constexpr unsigned kGiveBackTimer = 4;
    static constexpr unsigned kGuardTimer = 5;
    static constexpr int kGuardMs = 500;
    static constexpr int kMaxGiveBack = 5;
    static constexpr int kMaxBehindChecks = 3;
    int m_nBehindChecks = 0;
    static constexpr int kSettleMs = 300;
    static constexpr int kMaxShowAgain = 5;
    static constexpr int kKeepClearMs = 100;
    static constexpr int kMaxReplace = 5;
    int m_nReplaced = 0;          // placed anew since it came under its owner
    QPointer<QWidget> m_pBehind;  // the modal window it stands behind, for want of room beside it
    int m_nShowAgain = 0;         // shown again without being exposed since
    unsigned m_nAskedRun = 0;
    bool m_bPlaced = false;      // placed beside its current owner
    bool m_bBlocked = false;     // the window system blocks it for a modal window
    QPointer<QWidget> m_pOwner;  // the modal window it belongs to, null for the main window
};

CDiaSer g_dlgTransfer;

CDiaSer::CDiaSer() = default;

CDiaSer::~CDiaSer() {
    delete m_pWindow.data();
}

plat::CDialog* CDiaSer::Window() const {
    return m_pWindow.data();
}

bool CDiaSer::Exists() const {
    return m_pWindow && m_pWindow->IsWindow();
}

bool CDiaSer::IsAsking() const {
    return TransferProgress::IsAsking() || (m_pWindow && m_pWindow->IsAsking()) ||
           (QuestionBetweenSteps() != 0 && QuestionBetweenSteps() == CJobDispatcher::CurrentRun());
}

void CDiaSer::DropQuestion() {
    if (m_pGivenUp) m_pGivenUp->WithdrawQuestion();
    if (m_pWindow) m_pWindow->WithdrawQuestion();
}

unsigned CDiaSer::QuestionBetweenSteps() const {
    return m_pGivenUp && m_pGivenUp->IsAsking() ? m_pGivenUp->AskedRun() : 0;
}

void CDiaSer::CancelByUser() {
    TransferProgress::CancelByUser();
    if (Exists()) m_pWindow->HideUntilDestroyed();
}

void CDiaSer::Start(const QString& title, uint16_t steps) {
    const bool made = !Exists();
    if (made) {
        delete m_pWindow.data();
        m_pWindow = new CDiaSerWindow();
        m_pWindow->FollowModalWindows();
        if (!m_pWindow->CreateHidden(nullptr)) {
            delete m_pWindow.data();
            return;
        }
    }
    m_pWindow->setWindowTitle(title);
    // The title bar shows the whole title only when the window is wide enough for it and the
    // window buttons beside it.
    const int titleWidth = m_pWindow->fontMetrics().horizontalAdvance(title) + kTitleBarButtonsWidth;
    m_pWindow->setMinimumWidth(qMax(m_pWindow->minimumSizeHint().width(), titleWidth));
    if (m_pWindow->width() < titleWidth) m_pWindow->resize(titleWidth, m_pWindow->height());
    if (auto* bar = m_pWindow->GetDlgItemAs<QProgressBar>(kIdProgress)) {
        bar->setRange(0, steps);
        bar->setValue(0);
    }
    HideText();
    if (made) m_pWindow->PlaceNew();
}

void CDiaSer::SetPos(int pos) {
    if (!Exists()) return;
    if (auto* bar = m_pWindow->GetDlgItemAs<QProgressBar>(kIdProgress)) bar->setValue(qBound(0, pos, bar->maximum()));
}

void CDiaSer::HideText() {
    if (Exists()) m_pWindow->ShowDlgItem(kIdText, false);
}

bool CDiaSer::DestroyWindow() {
    if (!Exists()) return false;
    HideText();
    if (m_pWindow->InCancel() || m_pWindow->HoldsOpenWindow()) {
        // Its Cancel handler, or a question that took it as its owner, waits for an answer:
        // deleting the window (and with it the box and the pressed button) now would pull them
        // from under it. It stays on the screen under the question (a window manager may take
        // a question off the screen with the window it belongs to) and goes with the answer.
        CDiaSerWindow* asking = m_pWindow.data();
        m_pWindow = nullptr;
        m_pGivenUp = asking;
        asking->DeleteWhenAnswered();
        return true;
    }
    const bool ok = m_pWindow->DestroyWindow();
    delete m_pWindow.data();
    return ok;
}
