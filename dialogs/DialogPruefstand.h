#pragma once
// "Einstellungen für Prüfstandsanpassungen": the two folders that receive the delivery copies
// read in test-bench mode. The caller puts the current folders into m_strFolder1/2 and takes
// them back on IDOK. Only folders chosen with the picker are stored in the settings
// ("PruefstandPfad", "PruefstandPfad2"); a typed folder holds for this run only.

#include <QString>

#include "platform/Dialog.h"

class CDialogPruefstand : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 232;
    enum {
        IDC_EDIT_FOLDER1 = 1162,
        IDC_EDIT_FOLDER2 = 1163,
        IDC_BROWSE_FOLDER1 = 1214,
        IDC_BROWSE_FOLDER2 = 1215,
    };
    // String ids of the dialog's texts.
    static constexpr unsigned IDS_INVALID_FOLDER1 = 19320;
    static constexpr unsigned IDS_INVALID_FOLDER2 = 19321;
    static constexpr unsigned IDS_BROWSE_TITLE = 19322;

    explicit CDialogPruefstand(QWidget* parent = nullptr);

    QString GetBrowsedFolder1() const { return m_strBrowsedFolder1; }
    QString GetBrowsedFolder2() const { return m_strBrowsedFolder2; }

    // The browse buttons' actions (public for tests).
    void OnBrowseFolder1();
    void OnBrowseFolder2();

    QString m_strFolder1;
    QString m_strFolder2;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    void OnOK() override;
    // The folder picker; tests replace it. True with the chosen folder on OK.
    virtual bool BrowseFolder(const QString& start, QString& chosen);

private:
    void Browse(int editId, QString& folder, QString& browsed);

    QString m_strBrowsedFolder1;
    QString m_strBrowsedFolder2;
};
