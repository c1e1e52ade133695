#pragma once
// An editable combo box holding recently chosen folders, newest first. The history lives in
// the per-user settings as "Folder0000", "Folder0001", ... and is shared by every folder picker.

#include <QComboBox>
#include <QString>

class CHistoryCombo : public QComboBox {
    Q_OBJECT

public:
    // Highest number of history values ever looked at when deleting stale ones.
    static constexpr int kMaxStoredValues = 1000;

    explicit CHistoryCombo(QWidget* parent = nullptr);
    ~CHistoryCombo() override;

    // Reads history values 0, 1, ... until one is empty or the maximum count was read. With
    // only-existing-folders set, values naming no existing folder are skipped (they still
    // count). Selects the first entry when asked to. Returns the edit text afterwards.
    QString LoadHistory();
    // Puts the trimmed text at the top (an equal older entry goes), keeps at most the maximum
    // count and selects the top entry. Returns its index, or -1 when the text is empty.
    int AddHistoryString(const QString& text);
    // Optionally adds the edit text first; then stores the entries in list order as values
    // 0, 1, ... and deletes the stale values behind them.
    void SaveHistory(bool bAddCurrentItemToHistory);

    // Entries beyond the new maximum are removed at once.
    void SetMaxHistoryItems(int maxItems);
    int GetMaxHistoryItems() const { return m_nMaxHistoryItems; }
    void SetDropDownItems(int items);
    void SetCheckAccess(bool onlyExistingFolders) { m_bCheckAccess = onlyExistingFolders; }
    void SetSelectFirst(bool selectFirst) { m_bSelectFirst = selectFirst; }

    // A usable folder: an absolute path of an existing directory.
    static bool FolderExists(const QString& path);

private:
    void TrimToMax();

    bool m_bSelectFirst = true;
    int m_nMaxHistoryItems = 100;
    bool m_bCheckAccess = false;
};
