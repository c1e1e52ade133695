#pragma once
// "Einstellungen STE-Dateien": how ".ste" files are named, where they go and whether a letter
// suffix avoids overwriting. The settings are read by ProposeSteFileName (model/SteFileName.h).

#include <cstdint>

#include "platform/Dialog.h"

class CDiaEinstSTE : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 289;
    enum {
        IDC_RADIO_AKZ = 1424,
        IDC_RADIO_WNR = 1426,
        IDC_RADIO_DAT = 1427,
        IDC_RADIO_NONE = 1053,
        IDC_RADIO_TEXT = 1429,
        IDC_EDIT_TEXT = 1430,
        IDC_EDIT_PATH = 1428,
        IDC_BUTTON_PATH = 1425,
        IDC_CHECK_SUFFIX = 1266,
    };

    explicit CDiaEinstSTE(QWidget* parent = nullptr);

    uint8_t GetChoice() const { return m_byChoice; }

    // The folder button's action (public for tests).
    void OnButtonPath();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // The folder picker; tests replace it. True with the chosen folder on OK.
    virtual bool BrowseFolder(const QString& start, QString& chosen);

private:
    void SelectChoice(uint8_t choice);

    uint8_t m_byChoice = 0;
};
