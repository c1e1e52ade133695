/*
 * Drives an integer position from two arrow buttons and the buddy's Up and Down keys; with
 * setBuddyInt on, the buddy's text is the position. A press calls BeginRepeat, which steps once
 * and arms the repeat timer; OnTimer keeps stepping with a growing increment until the release
 * calls EndRepeat. Every step goes through Step: the delta handler first, then the clamp, the
 * buddy write and positionChanged.
 */
#include "platform/SpinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"
#include "platform/TickClock.h"
#include "platform/UserInput.h"

namespace plat {

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this)) {
    for (auto [button, arrow, direction] :
         {std::tuple{m_pUp, Qt::UpArrow, 1}, std::tuple{m_pDown, Qt::DownArrow, -1}}) {
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        connect(button, &QToolButton::pressed, this, [this, d = direction] { BeginRepeat(d); });
        connect(button, &QToolButton::released, this, [this] { EndRepeat(); });
    }
    setFocusPolicy(Qt::NoFocus);
    resize(16, 22);
}

CSpinButtonCtrl::~CSpinButtonCtrl() = default;

void CSpinButtonCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An odd height gives the extra pixel to the lower arrow: 23 pixels make 11 above and 12
    // below.
    const int half = height() / 2;
    m_pUp->setGeometry(0, 0, width(), half);
    m_pDown->setGeometry(0, half, width(), height() - half);
}

void CSpinButtonCtrl::SetBuddy(QWidget* buddy) {
    m_pBuddy = buddy;
    WatchBuddy(buddy);
}

QWidget* CSpinButtonCtrl::GetBuddy() const {
    // Resolved lazily and only while no buddy is known; the QPointer goes null when the buddy is
    // destroyed, so the next call looks it up again by id.
    if (!m_pBuddy && m_nBuddyId) {
        // The buddy is a sibling in the template; look outwards from the parent.
        for (QWidget* w = parentWidget(); w && !m_pBuddy; w = w->parentWidget()) m_pBuddy = FindControl(w, m_nBuddyId);
        const_cast<CSpinButtonCtrl*>(this)->WatchBuddy(m_pBuddy);
    }
    return m_pBuddy;
}

void CSpinButtonCtrl::WatchBuddy(QWidget* buddy) {
    if (m_pWatched == buddy) return;
    if (m_pWatched) m_pWatched->removeEventFilter(this);
    m_pWatched = buddy;
    if (buddy) buddy->installEventFilter(this);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    lower = m_nLower;
    upper = m_nUpper;
}

int CSpinButtonCtrl::Clamp(int pos) const {
    // The bounds are ordered here, so a reversed range clamps too: range 100..0 turns 150 into 100
    // and -5 into 0.
    return std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

void CSpinButtonCtrl::WriteBuddy(int pos) {
    if (!m_bSetBuddyInt) return;
    if (QWidget* buddy = GetBuddy())
        SetControlText(buddy, m_nBase == 16 ? QStringLiteral("0x") + QString::number(uint32_t(pos), 16).toUpper()
                                            : QString::number(pos));
}

int CSpinButtonCtrl::SetPos32(int pos) {
    const int previous = GetPos32();
    m_nPos = Clamp(pos);
    WriteBuddy(m_nPos);
    return previous;
}

int CSpinButtonCtrl::GetPos32(bool* error) const {
    if (error) *error = false;
    if (!m_bSetBuddyInt) return m_nPos;
    QWidget* buddy = GetBuddy();
    if (!buddy) return m_nPos;
    QString text = GetControlText(buddy).trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (m_nBase == 16) {
        // The "0x" prefix is optional and matched in either case; parsing in 64 bits lets a
        // too-large number clamp to the bound below instead of failing.
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text = text.mid(2);
        v = text.toLongLong(&ok, 16);
    } else {
        v = text.toLongLong(&ok, 10);
    }
    if (!ok) {
        if (error) *error = true;
        return m_nPos;
    }
    const qlonglong lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    return int(std::clamp(v, lo, hi));
}

int CSpinButtonCtrl::SetBase(int base) {
    if (base != 10 && base != 16) return 0;
    const int previous = m_nBase;
    m_nBase = base;
    return previous;
}

void CSpinButtonCtrl::SetAccel(std::vector<UDACCEL> accel) {
    if (!accel.empty()) m_accel = std::move(accel);
}

unsigned CSpinButtonCtrl::CurrentIncrement() const {
    const uint32_t held = TicksSince(m_dwRepeatStart, GetTickCount()) / 1000;
    // SetAccel refuses an empty table, so front() always exists. The last entry in table order
    // whose seconds have passed wins: with the default table, 3 s held gives 5 and 6 s gives 20.
    unsigned inc = m_accel.front().nInc;
    for (const UDACCEL& a : m_accel)
        if (held >= a.nSec) inc = a.nInc;
    return inc;
}

bool CSpinButtonCtrl::Step(int direction, unsigned increment) {
    const int towardsUpper = m_nUpper >= m_nLower ? 1 : -1;
    // towardsUpper flips the delta for a reversed range, so with range 100..0 the up arrow
    // proposes -1 and moves towards the upper bound 0.
    NMUPDOWN nm{GetPos32(), int(direction * towardsUpper * int(increment))};
    // The handler may take the buddy or this control away (a page reloads); keep a guard.
    QPointer<CSpinButtonCtrl> self(this);
    // The step is the user's input into the buddy, which it starts from: what the buddy shows
    // next is the step's (and its handler's) to decide. A step refused, or one that moves
    // nothing, leaves what the user typed there as the user's.
    QPointer<QWidget> buddy(GetBuddy());
    const bool typed = HoldsUserInput(buddy);
    ReleaseUserInput(buddy);
    const auto keepTyped = [&] {
        if (typed && buddy) NoteUserInput(buddy);
    };
    if (m_deltaPos && m_deltaPos(nm)) {
        keepTyped();
        return false;
    }
    if (!self) return false;
    // The 64-bit sum is clamped to int first: position INT_MAX plus 20 stays INT_MAX before the
    // range clamp, without overflow.
    const int64_t target = int64_t(nm.iPos) + nm.iDelta;
    const int next =
        Clamp(int(std::clamp<int64_t>(target, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    // Read after the handler, which may have set a position of its own.
    const int before = GetPos32();
    m_nPos = next;
    WriteBuddy(next);
    if (next == before) {
        keepTyped();
        return false;
    }
    // Emitting textEdited also reaches the NoteUserInput connection that WatchUserInput makes,
    // marking the buddy as user input; with a handler, the next line drops that mark again.
    if (auto* edit = qobject_cast<QLineEdit*>(GetBuddy())) emit edit->textEdited(edit->text());
    // A step handler takes the step where it belongs; without one, the buddy holds the user's
    // input until a store takes it.
    if (m_deltaPos && buddy) ReleaseUserInput(buddy);
    emit positionChanged(next);
    return true;
}

void CSpinButtonCtrl::BeginRepeat(int direction) {
    m_nRepeatDirection = direction;
    m_dwRepeatStart = GetTickCount();
    Step(direction, CurrentIncrement());
    // The first step's handler may have ended the repeat, since EndRepeat clears the direction;
    // then no timer is armed. Otherwise the first repeat comes after kRepeatDelayMs.
    if (m_nRepeatDirection) SetTimer(kRepeatTimer, kRepeatDelayMs);
}

void CSpinButtonCtrl::EndRepeat() {
    m_nRepeatDirection = 0;
    KillTimer(kRepeatTimer);
}

void CSpinButtonCtrl::OnTimer(unsigned id) {
    if (id != kRepeatTimer) return;
    if (!m_nRepeatDirection || !isEnabled()) return EndRepeat();
    Step(m_nRepeatDirection, CurrentIncrement());
    if (m_nRepeatDirection) SetTimer(kRepeatTimer, kRepeatPeriodMs);
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pWatched && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace plat
