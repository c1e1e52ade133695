/*
 * Edits how STE files are named and where they go. The settings are the name part (tag, works
 * number, date, none or free pattern), the pattern text, the folder and the suffix check box. The
 * stored option word keeps the choice in its low byte and the suffix flag in the next byte.
 * OnInitDialog reads it back into the radios, and OnOK writes it with CRegistryAcc.
 */
#include "dialogs/DiaEinstSTE.h"

#include "controls/XFolderDialog.h"
#include "model/SteFileName.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {
constexpr unsigned IDS_STE_FOLDER_TITLE = 10558;
constexpr unsigned IDS_STE_PATTERN_INVALID = 10559;
}  // namespace

CDiaEinstSTE::CDiaEinstSTE(QWidget* parent) : plat::CDialog(IDD, parent) {
    MapCommand(IDC_RADIO_AKZ, [this] { SelectChoice(kSteNameTag); });
    MapCommand(IDC_RADIO_WNR, [this] { SelectChoice(kSteNameWorksNumber); });
    MapCommand(IDC_RADIO_DAT, [this] { SelectChoice(kSteNameDate); });
    MapCommand(IDC_RADIO_NONE, [this] { SelectChoice(kSteNameNone); });
    MapCommand(IDC_RADIO_TEXT, [this] { SelectChoice(kSteNamePattern); });
    MapCommand(IDC_BUTTON_PATH, [this] { OnButtonPath(); });
}

// m_byChoice is what OnOK stores. The text edit is usable only for the pattern choice.
void CDiaEinstSTE::SelectChoice(uint8_t choice) {
    m_byChoice = choice;
    EnableDlgItem(IDC_EDIT_TEXT, choice == kSteNamePattern);
}

bool CDiaEinstSTE::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    EnableDlgItem(IDC_EDIT_TEXT, false);
    const int option = CRegistryAcc::GetSTEDateinameOpt();
    int radio = IDC_RADIO_NONE;
    // Only the low byte selects the radio; the suffix byte is read separately.
    switch (option & 0xFF) {
        case kSteNameTag:
            radio = IDC_RADIO_AKZ;
            break;
        case kSteNameWorksNumber:
            radio = IDC_RADIO_WNR;
            break;
        case kSteNameDate:
            radio = IDC_RADIO_DAT;
            break;
        case kSteNamePattern:
            radio = IDC_RADIO_TEXT;
            break;
        default:
            break;  // unknown values act as "Unbenannt"
    }
    // An unknown low byte becomes kSteNameNone, so OnOK never stores it back.
    m_byChoice = radio == IDC_RADIO_NONE ? uint8_t(kSteNameNone) : uint8_t(option & 0xFF);
    CheckDlgButton(radio, 1);
    EnableDlgItem(IDC_EDIT_TEXT, m_byChoice == kSteNamePattern);
    SetDlgItemText(IDC_EDIT_TEXT, CRegistryAcc::GetSTEDateinameText());
    SetDlgItemText(IDC_EDIT_PATH, CRegistryAcc::GetPath());
    // Any nonzero second byte checks the suffix box.
    CheckDlgButton(IDC_CHECK_SUFFIX, (option >> 8) & 0xFF ? 1 : 0);
    return true;
}

bool CDiaEinstSTE::BrowseFolder(const QString& start, QString& chosen) {
    CXFolderDialog dlg(start, 0, nullptr);
    dlg.SetTitle(plat::LoadResString(IDS_STE_FOLDER_TITLE));
    dlg.SetLayoutMode(1);
    // On cancel, `chosen` is left untouched and the path field keeps its text.
    if (dlg.DoModal() != plat::IDOK) return false;
    chosen = dlg.GetPath();
    return true;
}

void CDiaEinstSTE::OnButtonPath() {
    QString chosen;
    if (BrowseFolder(GetDlgItemText(IDC_EDIT_PATH), chosen)) SetDlgItemText(IDC_EDIT_PATH, chosen);
}

void CDiaEinstSTE::OnOK() {
    // The choice is stored plus kSteNameSuffixFlag when the box is checked.
    CRegistryAcc::SetSTEDateinameOpt(m_byChoice + (IsDlgButtonChecked(IDC_CHECK_SUFFIX) ? kSteNameSuffixFlag : 0));
    const QString folder = GetDlgItemText(IDC_EDIT_PATH);
    // An empty folder field keeps the stored path.
    if (!folder.isEmpty()) CRegistryAcc::SetPath(folder);
    const QString pattern = GetDlgItemText(IDC_EDIT_TEXT);
    // The pattern is checked only when it is the chosen name part. If it is rejected, the dialog
    // stays open with focus on the edit and the text is not stored.
    if (m_byChoice == kSteNamePattern && HasForbiddenFileNameChar(pattern)) {
        plat::MessageBoxRes(IDS_STE_PATTERN_INVALID, 0, plat::MB_OK);
        if (QWidget* edit = GetDlgItem(IDC_EDIT_TEXT)) edit->setFocus();
        return;
    }
    // The text is stored whatever the choice, so it reappears the next time the dialog opens.
    CRegistryAcc::SetSTEDateinameText(pattern);
    EndDialog(plat::IDOK);
}
