/*
 * An editable combo box whose items are a folder history stored by index through CRegistryAcc.
 * LoadHistory reads stored values from index 0 up to the first empty one. SaveHistory writes the
 * items back and blanks the slots after them, and AddHistoryString moves an entry to the top.
 * Signals are blocked while the list changes, so listeners see none of these updates.
 */
#include "controls/HistoryCombo.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/RegistryAcc.h"

CHistoryCombo::CHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The list is the history; typing must neither add entries nor complete to one of them.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(10);
}

CHistoryCombo::~CHistoryCombo() = default;

bool CHistoryCombo::FolderExists(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

QString CHistoryCombo::LoadHistory() {
    const QSignalBlocker block(this);
    int read = 0;
    for (int n = 0; n < m_nMaxHistoryItems && n < kMaxStoredValues; ++n) {
        const QString value = CRegistryAcc::GetFolder(n);
        // Reading stops at the first empty stored value; a folder that fails the access check
        // still counts as read but is not listed.
        if (value.isEmpty()) break;
        ++read;
        if (m_bCheckAccess && !FolderExists(value)) continue;
        addItem(value);
    }
    if (read > 0 && count() > 0 && m_bSelectFirst) setCurrentIndex(0);
    // The edit text is set to the first item, or to empty when there are none, regardless of
    // m_bSelectFirst.
    setEditText(count() > 0 ? itemText(0) : QString());
    return currentText();
}

int CHistoryCombo::AddHistoryString(const QString& text) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) return -1;
    const QSignalBlocker block(this);
    // Inserting first and then removing the next equal item moves an existing entry to the top;
    // only the first duplicate found is removed.
    insertItem(0, entry);
    for (int i = 1; i < count(); ++i) {
        if (itemText(i) == entry) {
            removeItem(i);
            break;
        }
    }
    TrimToMax();
    setCurrentIndex(0);
    return 0;
}

void CHistoryCombo::SaveHistory(bool bAddCurrentItemToHistory) {
    if (bAddCurrentItemToHistory) AddHistoryString(currentText());
    const int written = std::min({count(), m_nMaxHistoryItems + 1, kMaxStoredValues});
    for (int n = 0; n < written; ++n) CRegistryAcc::SetFolder(n, itemText(n));
    // Slots after the written ones are cleared up to the first slot that is already empty, which
    // is blanked again and ends the loop.
    for (int n = written; n < kMaxStoredValues; ++n) {
        if (CRegistryAcc::GetFolder(n).isEmpty()) {
            // Reading may have left an empty value behind: do not leave it standing.
            CRegistryAcc::SetFolder(n, QString());
            break;
        }
        CRegistryAcc::SetFolder(n, QString());
    }
}

void CHistoryCombo::SetMaxHistoryItems(int maxItems) {
    m_nMaxHistoryItems = std::max(maxItems, 0);
    const QSignalBlocker block(this);
    TrimToMax();
}

void CHistoryCombo::SetDropDownItems(int items) {
    setMaxVisibleItems(std::max(items, 1));
}

void CHistoryCombo::TrimToMax() {
    while (count() > m_nMaxHistoryItems) removeItem(count() - 1);
}
