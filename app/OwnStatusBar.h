#pragma once
// The main window's status bar: a message pane and indicator panes that can be disabled
// (their text drawn grey), coloured and made to blink (grey every other half second).

#include <QColor>
#include <QStatusBar>
#include <vector>

#include "platform/Timers.h"

class QLabel;

class COwnStatusBar : public QStatusBar, public plat::TimerOwner {
    Q_OBJECT
public:
    static constexpr unsigned kBlinkTimer = 1;
    static constexpr uint32_t kBlinkPeriodMs = 500;
    static inline const QColor kGrey{200, 200, 200};

    explicit COwnStatusBar(QWidget* parent = nullptr);
    ~COwnStatusBar() override;

    // Pane 0 is the message pane; the others are indicators whose texts are the string-table
    // entries of their ids. With `reset` the per-pane state (blink, colour) starts afresh;
    // without it the state of the panes is kept (the texts are reloaded).
    bool SetIndicatorsWithState(const unsigned* ids, int count, bool reset);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    unsigned GetItemID(int pane) const;
    int CommandToIndex(unsigned id) const;

    QString GetPaneText(int pane) const;
    void SetPaneText(int pane, const QString& text);
    // Text by string id; a pane grows to fit a longer text.
    void SetPaneTextRes(int pane, unsigned stringId);
    void SetPaneEnabled(int pane, bool enabled);
    bool IsPaneEnabled(int pane) const;
    void SetPaneColor(int pane, const QColor& color);
    void SetPaneBlink(int pane, bool on);
    bool IsBlinkTimerRunning() const { return m_bTimerRunning; }
    int BlinkPhase() const { return m_nBlinkPhase; }
    // The colour the pane's text is drawn in now.
    QColor PaneTextColor(int pane) const;

    void OnTimer(unsigned id) override;

private:
    struct Pane {
        unsigned id = 0;
        QLabel* label = nullptr;  // null for the message pane
        bool enabled = true;
        bool blink = false;
        QColor color;
        int flags = 0;
    };
    void Redraw(int pane);

    std::vector<Pane> m_panes;
    int m_nBlinkPhase = 0;
    bool m_bTimerRunning = false;
};
