/*
 * Builds and drives the status bar's panes. SetIndicatorsWithState replaces the pane list, making
 * a sunken, centred label for each nonzero id; a pane with id 0 gets no label, so its text goes
 * through the bar's temporary message instead. Each setter checks the index, updates the Pane
 * record and calls Redraw, which paints the label in the colour PaneTextColor chooses. One shared
 * timer drives blinking: it runs only while some pane blinks.
 */
#include "app/OwnStatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

#include "platform/Strings.h"

COwnStatusBar::COwnStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
}

// The blink timer is stopped together with the bar.
COwnStatusBar::~COwnStatusBar() {
    KillAllTimers();
}

bool COwnStatusBar::SetIndicatorsWithState(const unsigned* ids, int count, bool reset) {
    if (count <= 0 || !ids) return false;
    // The old panes are moved aside so their state can be copied into the new list and their
    // labels removed before new ones are added.
    std::vector<Pane> old = std::move(m_panes);
    m_panes.clear();
    for (const Pane& p : old)
        if (p.label) {
            removeWidget(p.label);
            delete p.label;
        }
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        pane.color = palette().color(QPalette::WindowText);
        // State is carried over by position, not by id: with three old panes and a count of 5,
        // panes 0–2 keep their old state and panes 3–4 start enabled in the palette's text colour.
        if (!reset && i < static_cast<int>(old.size())) {
            pane.enabled = old[i].enabled;
            pane.blink = old[i].blink;
            pane.color = old[i].color;
            pane.flags = old[i].flags;
        }
        if (ids[i] != 0) {
            pane.label = new QLabel(plat::LoadResString(ids[i]), this);
            pane.label->setAlignment(Qt::AlignCenter);
            pane.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            pane.label->setMinimumWidth(pane.label->fontMetrics().horizontalAdvance(pane.label->text()) + 12);
            pane.label->setProperty("paneId", ids[i]);
            addPermanentWidget(pane.label);
        }
        m_panes.push_back(pane);
    }
    // After a reset no pane blinks, so the timer is stopped; without one, the kept blink flags
    // still need it.
    if (reset) {
        KillTimer(kBlinkTimer);
        m_bTimerRunning = false;
    }
    // This gives new labels their colour; panes without a label are skipped in Redraw.
    for (int i = 0; i < count; ++i) Redraw(i);
    return true;
}

unsigned COwnStatusBar::GetItemID(int pane) const {
    return pane >= 0 && pane < GetCount() ? m_panes[pane].id : 0;
}

int COwnStatusBar::CommandToIndex(unsigned id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[i].id == id) return i;
    return -1;
}

QString COwnStatusBar::GetPaneText(int pane) const {
    if (pane < 0 || pane >= GetCount()) return {};
    return m_panes[pane].label ? m_panes[pane].label->text() : currentMessage();
}

void COwnStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= GetCount()) return;
    QLabel* label = m_panes[pane].label;
    if (!label) {
        showMessage(text);
        return;
    }
    if (label->text() == text) return;
    // The width only grows: setting "ON" after "OFFLINE" keeps the wider minimum.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 12;
    if (needed > label->minimumWidth()) label->setMinimumWidth(needed);
    label->setText(text);
}

void COwnStatusBar::SetPaneTextRes(int pane, unsigned stringId) {
    SetPaneText(pane, plat::LoadResString(stringId));
}

void COwnStatusBar::SetPaneEnabled(int pane, bool enabled) {
    if (pane < 0 || pane >= GetCount() || m_panes[pane].enabled == enabled) return;
    m_panes[pane].enabled = enabled;
    Redraw(pane);
}

bool COwnStatusBar::IsPaneEnabled(int pane) const {
    return pane >= 0 && pane < GetCount() && m_panes[pane].enabled;
}

void COwnStatusBar::SetPaneColor(int pane, const QColor& color) {
    if (pane < 0 || pane >= GetCount()) return;
    m_panes[pane].color = color;
    Redraw(pane);
}

void COwnStatusBar::SetPaneBlink(int pane, bool on) {
    if (pane < 0 || pane >= GetCount()) return;
    m_panes[pane].blink = on;
    bool any = false;
    // The flag is recomputed over all panes, so repeating a call with the same value changes
    // nothing.
    for (const Pane& p : m_panes) any = any || p.blink;
    if (any && !m_bTimerRunning) {
        SetTimer(kBlinkTimer, kBlinkPeriodMs);
        m_bTimerRunning = true;
    } else if (!any && m_bTimerRunning) {
        KillTimer(kBlinkTimer);
        m_bTimerRunning = false;
    }
    Redraw(pane);
}

QColor COwnStatusBar::PaneTextColor(int pane) const {
    if (pane < 0 || pane >= GetCount()) return {};
    const Pane& p = m_panes[pane];
    // Disabled beats blinking; a blinking pane shows grey in phase 0 and its own colour in phase
    // 1.
    if (!p.enabled || (p.blink && m_nBlinkPhase == 0)) return kGrey;
    return p.color;
}

void COwnStatusBar::OnTimer(unsigned id) {
    if (id != kBlinkTimer) return;
    m_nBlinkPhase ^= 1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[i].blink) Redraw(i);
}

void COwnStatusBar::Redraw(int pane) {
    QLabel* label = m_panes[pane].label;
    if (!label) return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, PaneTextColor(pane));
    label->setPalette(pal);
    label->update();
}
