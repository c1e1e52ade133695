#pragma once
// The up-down control: two arrow buttons beside a buddy edit. Unlike QSpinBox it keeps the
// classic protocol the pages are written against: before every step the dialog's UDN_DELTAPOS
// handler sees the current position and the step (NMUPDOWN) and may change the step, set a
// position of its own, or refuse the step altogether. Only a step that was not refused moves
// the position, clamped into the range (never wrapping), and writes it into the buddy.
//
// - Range and position are 32-bit; a range whose upper bound lies below the lower one turns
//   the arrows round (the up arrow moves towards the upper bound).
// - With "setBuddyInt" (the default) the position is the buddy's number, in base 10 or 16.
// - Holding an arrow repeats the step after kRepeatDelayMs and then every kRepeatPeriodMs, on
//   the window timers (so tests fire them by hand on a clock they move). The step
//   size grows by the acceleration table with the seconds the arrow has been held.
// - The Up and Down keys in the buddy step as the arrows do.
// - A step the user made tells the buddy's EN_CHANGE handlers, as a typed change would.
//
// Templates name the class "CSpinButtonCtrl" and may set the properties buddyId (the ctrlId
// of the buddy), rangeMin, rangeMax, base and setBuddyInt.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Timers.h"

class QToolButton;

namespace plat {

struct UDACCEL {
    unsigned nSec;  // seconds held before this increment applies
    unsigned nInc;
};

struct NMUPDOWN {
    int iPos;    // position before the step
    int iDelta;  // proposed change; the handler may alter it
};

class CSpinButtonCtrl : public QWidget, public TimerOwner {
    Q_OBJECT
    Q_PROPERTY(int buddyId READ BuddyId WRITE SetBuddyId)
    Q_PROPERTY(int rangeMin READ RangeMin WRITE SetRangeMin)
    Q_PROPERTY(int rangeMax READ RangeMax WRITE SetRangeMax)
    Q_PROPERTY(int base READ GetBase WRITE SetBaseProperty)
    Q_PROPERTY(bool setBuddyInt READ IsSetBuddyInt WRITE SetSetBuddyInt)
public:
    static constexpr uint32_t kRepeatDelayMs = 500;
    static constexpr uint32_t kRepeatPeriodMs = 50;
    static constexpr unsigned kRepeatTimer = 1;

    // True refuses the step; the handler may change nm.iDelta or set a position itself.
    using DeltaPosHandler = std::function<bool(NMUPDOWN& nm)>;

    explicit CSpinButtonCtrl(QWidget* parent = nullptr);
    ~CSpinButtonCtrl() override;

    void SetBuddy(QWidget* buddy);
    // The buddy set, else the control with buddyId next to this one (null when none).
    QWidget* GetBuddy() const;

    void SetRange32(int lower, int upper);
    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const;
    // Clamps into the range, writes the buddy (no notification); returns the previous position.
    int SetPos32(int pos);
    // The buddy's number when it has one that parses (clamped into the range), else the last
    // position set; *error tells when the buddy could not be read.
    int GetPos32(bool* error = nullptr) const;
    // 10 or 16; returns the previous base (0 for any other value, which is refused).
    int SetBase(int base);
    int GetBase() const { return m_nBase; }
    void SetAccel(std::vector<UDACCEL> accel);
    const std::vector<UDACCEL>& GetAccel() const { return m_accel; }

    void SetDeltaPosHandler(DeltaPosHandler handler) { m_deltaPos = std::move(handler); }

    // One step as the user makes it: +1 up, -1 down, `increment` arrows' worth.
    // Returns true when the position moved.
    bool Step(int direction, unsigned increment = 1);
    // An arrow pressed and held / released (the arrow buttons call these).
    void BeginRepeat(int direction);
    void EndRepeat();
    bool IsRepeating() const { return m_nRepeatDirection != 0; }

    void OnTimer(unsigned id) override;

    // Property accessors for templates.
    int BuddyId() const { return m_nBuddyId; }
    void SetBuddyId(int id) { m_nBuddyId = id; }
    int RangeMin() const { return m_nLower; }
    void SetRangeMin(int v) { m_nLower = v; }
    int RangeMax() const { return m_nUpper; }
    void SetRangeMax(int v) { m_nUpper = v; }
    void SetBaseProperty(int base) { SetBase(base); }
    bool IsSetBuddyInt() const { return m_bSetBuddyInt; }
    void SetSetBuddyInt(bool on) { m_bSetBuddyInt = on; }

signals:
    // The position moved by a user step.
    void positionChanged(int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Clamp(int pos) const;
    void WriteBuddy(int pos);
    unsigned CurrentIncrement() const;
    void WatchBuddy(QWidget* buddy);

    QToolButton* m_pUp;
    QToolButton* m_pDown;
    mutable QPointer<QWidget> m_pBuddy;
    QPointer<QWidget> m_pWatched;
    int m_nBuddyId = 0;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nBase = 10;
    bool m_bSetBuddyInt = true;
    std::vector<UDACCEL> m_accel{{0, 1}, {2, 5}, {5, 20}};
    DeltaPosHandler m_deltaPos;
    int m_nRepeatDirection = 0;
    uint32_t m_dwRepeatStart = 0;
};

}  // namespace plat
