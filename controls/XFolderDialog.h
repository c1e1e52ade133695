#pragma once
// The folder picker: a file dialog that lists folders only, with an "Ordnername" combo box
// holding the history of recently chosen folders in place of the file-name and file-type
// fields. Used as
//
//     CXFolderDialog dlg(startFolder, 0, nullptr);
//     dlg.SetTitle(plat::LoadResString(10363));
//     dlg.SetLayoutMode(1);
//     if (dlg.DoModal() == plat::IDOK) folder = dlg.GetPath();
//
// OK accepts only an existing folder; the history is saved on OK only.

#include <QFileDialog>
#include <QString>

#include "controls/HistoryCombo.h"

class QLabel;
class QPushButton;

class CXFolderDialog : public QFileDialog {
    Q_OBJECT

public:
    // Control ids of the picker's own row.
    static constexpr int IDC_FOLDER_LABEL = 1001;
    static constexpr int IDC_FOLDER_COMBO = 1002;
    static constexpr int IDC_FOLDER_OK = 1;
    // String ids of the picker's texts.
    static constexpr unsigned IDS_FOLDER_LABEL = 41101;
    static constexpr unsigned IDS_FOLDER_OK = 41102;
    static constexpr unsigned IDS_DEFAULT_TITLE = 41103;
    static constexpr unsigned IDS_SELECT_FOLDER = 41104;
    static constexpr unsigned IDS_NOT_ACCESSIBLE = 41105;
    // Entries the picker keeps in its history.
    static constexpr int kHistoryItems = 4;

    // Without a parent the dialog belongs to the main window.
    explicit CXFolderDialog(const QString& initialFolder, int flags = 0, QWidget* parent = nullptr);
    ~CXFolderDialog() override;

    // Caption; empty gives the default title.
    void SetTitle(const QString& title) { m_strTitle = title; }
    QString GetTitle() const { return m_strTitle; }
    // 0 by the running system, 1 old layout, 2 new layout. There is one layout here; the mode
    // is kept for callers that set it.
    void SetLayoutMode(int mode) { m_nLayoutMode = mode; }
    int GetLayoutMode() const { return m_nLayoutMode; }
    int GetFlags() const { return m_nFlags; }
    QString GetInitialFolder() const { return m_strInitialFolder; }

    // Runs the dialog modally: plat::IDOK or plat::IDCANCEL.
    int DoModal();
    // The chosen folder, valid after IDOK.
    QString GetPath() const { return m_strPath; }

    CHistoryCombo& HistoryCombo() { return *m_pHistory; }
    QPushButton* OkButton() const { return m_pOk; }
    // The folder shown in the list.
    QString CurrentFolder() const;
    // The folder selected in the list; empty when none is.
    QString SelectedFolder() const;

    // The OK button's action; public so that the Enter key and tests reach it.
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void BuildFolderRow();
    void HideFileFields();
    void OnInitDialog();
    void OnSelChange(const QString& path);
    void OnFolderChange(const QString& folder);
    void OnHistorySelected(int index);
    void OnHistoryEdited();
    void OpenFolder(const QString& folder);

    QString m_strInitialFolder;
    QString m_strPath;
    QString m_strTitle;
    int m_nFlags = 0;
    int m_nLayoutMode = 0;
    bool m_bInitDone = false;
    QLabel* m_pLabel = nullptr;
    CHistoryCombo* m_pHistory = nullptr;
    QPushButton* m_pOk = nullptr;
};
