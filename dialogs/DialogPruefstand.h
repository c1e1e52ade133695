#pragma once
// "Einstellungen für Prüfstandsanpassungen": the two folders that receive the delivery copies
// read in test-bench mode. The caller puts the current folders into m_strFolder1/2 and takes
// them back on IDOK. OK takes only folders the delivery copies can go to (a relative folder is
// refused like a missing one). Only folders chosen with the picker are stored in the settings
// ("PruefstandPfad", "PruefstandPfad2"); a typed folder holds for this run only.
// Beside the folders, the dialog chooses the Bluetooth serial port of "Parameter lesen +
// speichern Bluetooth": OK stores it as g_nTestBenchBtComPort and in the setting "PortBT".

#include <QString>
#include <vector>

#include "dialogs/DialCOM.h"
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
        IDC_COMBO_BT_PORT = 1164,
        IDC_STATIC_BT_PORT = 1165,
    };
    // String ids of the dialog's texts.
    static constexpr unsigned IDS_INVALID_FOLDER1 = 19320;
    static constexpr unsigned IDS_INVALID_FOLDER2 = 19321;
    static constexpr unsigned IDS_BROWSE_TITLE = 19322;
    static constexpr unsigned IDS_BT_PORT = 19323;

    explicit CDialogPruefstand(QWidget* parent = nullptr);

    // A folder the delivery copies can go to: absolute, free of what the delivery writer
    // refuses, and an existing folder. The working folder is never changed to find out.
    static bool IsUsableFolder(const QString& folder);

    QString GetBrowsedFolder1() const { return m_strBrowsedFolder1; }
    QString GetBrowsedFolder2() const { return m_strBrowsedFolder2; }

    // The browse buttons' actions (public for tests).
    void OnBrowseFolder1();
    void OnBrowseFolder2();

    QString m_strFolder1;
    QString m_strFolder2;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    // The ports to offer; tests give a list of their own.
    virtual std::vector<COMPORTINFO> ListPorts() const { return EnumerateComPorts(); }
    // The folder picker; tests replace it. True with the chosen folder on OK.
    virtual bool BrowseFolder(const QString& start, QString& chosen);

private:
    void Browse(int editId, QString& folder, QString& browsed);

    QString m_strBrowsedFolder1;
    QString m_strBrowsedFolder2;
    std::vector<COMPORTINFO> m_arrPorts;
    int m_nBtPortSel = -1;
};
