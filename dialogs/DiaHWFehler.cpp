#include "dialogs/DiaHWFehler.h"

#include <QAbstractButton>

#include "controls/LampButton.h"
#include "model/ParameterSet.h"

namespace {

// Which fault word and bit each lamp shows, lamp 0 first (id 1291). Together they are the bits
// that mark a hardware fault on the service page's button.
struct LampBit {
    int word;  // 1: wErrors1, 2: wErrors2
    int bit;
};
constexpr LampBit kLampBits[CDiaHWFehler::kLampCount] = {
    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 13}, {1, 15}, {1, 6},
};

}  // namespace

CDiaHWFehler::CDiaHWFehler(QWidget* parent) : plat::CDialog(IDD, parent) {}

bool CDiaHWFehler::IsLampLit(int lamp, uint16_t wErrors1, uint16_t wErrors2) {
    if (lamp < 0 || lamp >= kLampCount) return false;
    const LampBit& b = kLampBits[lamp];
    const uint16_t word = b.word == 1 ? wErrors1 : wErrors2;
    return (word >> b.bit) & 1;
}

bool CDiaHWFehler::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    for (int i = 0; i < kLampCount; ++i) AutoLoadLamp(GetDlgItemAs<QAbstractButton>(IDC_LED_PBASIC + i));
    UpdateLeds();
    return true;
}

void CDiaHWFehler::UpdateLeds() {
    if (!IsWindow()) return;
    const ParameterSet& ps = g_ParameterSet;
    for (int i = 0; i < kLampCount; ++i) EnableDlgItem(IDC_LED_PBASIC + i, IsLampLit(i, ps.wErrors1, ps.wErrors2));
}
