/*
 * Ends the dialog with IDYES for one choice button and IDNO for the other.
 */
#include "dialogs/DiaAbfrParWr.h"

#include "platform/MessageBox.h"

CDiaAbfrParWr::CDiaAbfrParWr(QWidget* parent) : plat::CDialog(IDD, parent) {
    MapCommand(IDC_FACTORY_AND_PARAMETERS, [this] { EndDialog(plat::IDYES); });
    MapCommand(IDC_PARAMETERS_ONLY, [this] { EndDialog(plat::IDNO); });
}
