/*
 * A horizontal splitter whose two pane widths persist in the settings store as the text "%4d %4d".
 * ReadSizes parses the stored text into remembered widths, ApplySizes lays them out, and
 * RememberSizes takes them back from the layout; SaveSizes writes them, and the destructor does so
 * unless a save already ran. ToggleColumn hides one column at a time (m_nHiddenCol), remembering
 * the widths first so that showing it again restores them.
 */
#include "app/OwnSplitterWnd.h"

#include <QApplication>
#include <QRegularExpression>

#include "platform/RegistryAcc.h"

COwnSplitterWnd::COwnSplitterWnd(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("SplitterWnd"));
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (m_onTrack) m_onTrack(pos);
    });
}

COwnSplitterWnd::~COwnSplitterWnd() {
    if (!m_bSaved) SaveSizes();
}

QString COwnSplitterWnd::FormatSizes(int width0, int width1) {
    return QString::asprintf("%4d %4d", width0, width1);
}

bool COwnSplitterWnd::ParseSizes(const QString& text, int& width0, int& width1) {
    // Two optionally signed numbers of one to four digits after optional blanks; " 200  300" gives
    // 200 and 300, and text after them is ignored.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d{1,4}+)\\s*([+-]?\\d{1,4}+)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    width0 = m.captured(1).toInt();
    width1 = m.captured(2).toInt();
    return true;
}

void COwnSplitterWnd::ReadSizes() {
    int w0 = 0;
    int w1 = 0;
    if (ParseSizes(CRegistryAcc::GetWindowSplitSize(), w0, w1)) SetRememberedWidths(w0, w1);
}

void COwnSplitterWnd::ApplySizes() {
    if (count() < 2) return;
    setSizes({std::max(m_nCurWidth0, kMinWidth), std::max(m_nCurWidth1, kMinWidth)});
}

void COwnSplitterWnd::RememberSizes() {
    // Before the splitter is shown its sizes are not laid out yet: keep what was read.
    if (m_nHiddenCol >= 0 || count() < 2 || !isVisible()) return;
    const QList<int> s = sizes();
    m_nCurWidth0 = s.value(0);
    m_nCurWidth1 = s.value(1);
}

void COwnSplitterWnd::SaveSizes() {
    RememberSizes();
    // An unset width of -1 is stored as 100.
    if (m_nCurWidth0 == -1) m_nCurWidth0 = 100;
    if (m_nCurWidth1 == -1) m_nCurWidth1 = 100;
    CRegistryAcc::SetWindowSplitSize(FormatSizes(m_nCurWidth0, m_nCurWidth1));
    m_bSaved = true;
}

void COwnSplitterWnd::ToggleColumn(int column) {
    if (column < 0 || column >= count()) return;
    QWidget* pane = widget(column);
    // While one column is hidden, toggling any other column does nothing.
    if (m_nHiddenCol < 0) {
        RememberSizes();
        m_nHiddenCol = column;
        // The keyboard focus leaves the hidden column for the next one.
        if (pane->isAncestorOf(QApplication::focusWidget())) {
            if (QWidget* next = widget((column + 1) % count())) next->setFocus();
        }
        pane->hide();
    } else if (m_nHiddenCol == column) {
        m_nHiddenCol = -1;
        pane->show();
        ApplySizes();
    }
}
