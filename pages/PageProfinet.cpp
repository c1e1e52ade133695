/*
 * Shows the stored parameter set's PROFINET block and writes back only the two port-enable bits.
 * DoUpdatePage chooses the path by the stored firmware number. Without the block, it clears the
 * texts, empties and disables the port lists and turns off the lamps. When loading, LoadTexts
 * unpacks the texts, the lamps follow the two state bytes and FillPortList refills the lists
 * before the members go to the controls. When storing, the exchange reads the lists back into the
 * bits.
 */
#include "pages/PageProfinet.h"

#include <QAbstractButton>
#include <QPointer>

#include "controls/LampButton.h"
#include "controls/OwnComboBox.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/PageStringIds.h"
#include "platform/DataExchangeTyped.h"
#include "platform/Strings.h"

namespace {

QString YesNo(bool yes) {
    return plat::LoadResString(yes ? IDS_YES : IDS_NO);
}

// Word offsets of the seven 20-character texts in dwParam945, in storage order.
enum TextSlot { kIp, kMask, kGateway, kModuleMac, kPort1Mac, kPort2Mac, kModuleFirmware };

// Slot k starts 5k words into dwParam945 and spans five words; kGateway (2), for example, reads
// words 10 to 14.
QString PackedText(TextSlot slot) {
    return plat::UnpackLatin1(g_ParameterSet.dwParam945 + 5 * slot, 5);
}

}  // namespace

CPageProfinet::CPageProfinet() : CParDialog(kTemplateId) {}

CPageProfinet::~CPageProfinet() = default;

bool CPageProfinet::Create(QWidget* parent) {
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageProfinet::CreatePage(QWidget* view, CParDoc* doc) {
    (void)doc;  // the page reads the stored set only
    return Create(view);
}

bool CPageProfinet::OnInitDialog() {
    // The lamps are set up before the base initialisation, which runs the first exchange.
    for (unsigned id : kLamps) AutoLoadLamp(GetDlgItemAs<QAbstractButton>(int(id)));
    return CParDialog::OnInitDialog();
}

// Lamps 0-6 read netState bits 0-6, and lamps 7-11 read status bits 0-4; lamp 9, for example, is
// status bit 2. An index past the table is never lit.
bool CPageProfinet::IsLampLit(size_t lamp, uint8_t netState, uint8_t status) {
    if (lamp < 7) return (netState >> lamp) & 1;
    if (lamp < kLamps.size()) return (status >> (lamp - 7)) & 1;
    return false;
}

void CPageProfinet::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_DEVICE_NAME, m_strName);
    plat::DDX_Text(dx, IDC_IP_ADDRESS, m_strIp);
    plat::DDX_Text(dx, IDC_SUBNET_MASK, m_strMask);
    plat::DDX_Text(dx, IDC_GATEWAY, m_strGateway);
    plat::DDX_Text(dx, IDC_MODULE_FIRMWARE, m_strFirmware);
    plat::DDX_Text(dx, IDC_MODULE_MAC, m_strMac);
    plat::DDX_Text(dx, IDC_PORT1_MAC, m_strPort1Mac);
    plat::DDX_Text(dx, IDC_PORT2_MAC, m_strPort2Mac);
    plat::DDX_Text(dx, IDC_REACHABLE, m_strReachable);
    plat::DDX_Text(dx, IDC_DATA_EXCHANGE, m_strDataExchange);
    plat::DDX_Text(dx, IDC_PORT1_ACTIVITY, m_strPort1Activity);
    plat::DDX_Text(dx, IDC_PORT2_ACTIVITY, m_strPort2Activity);
    // Lists without items (older firmware) or without a selection keep the bits.
    plat::DDX_FlagBit(dx, IDC_PORT1_ENABLE, g_ParameterSet.wProfinetFlags, kPort1Bit);
    plat::DDX_FlagBit(dx, IDC_PORT2_ENABLE, g_ParameterSet.wProfinetFlags, kPort2Bit);
}

void CPageProfinet::DoUpdatePage(int bLoad) {
    // Before the window exists there are no controls to fill or read.
    if (!IsWindow()) return;
    for (unsigned id : kLamps)
        if (QWidget* lamp = GetDlgItemTracked(id)) lamp->show();
    // Strictly above: a firmware number equal to kFirstFirmware counts as having no block.
    const bool present = StoredFirmwareNumber() > kFirstFirmware;
    if (!present) {
        LoadTexts(false);
        for (unsigned id : {IDC_PORT1_ENABLE, IDC_PORT2_ENABLE}) {
            if (auto* list = qobject_cast<COwnComboBox*>(GetDlgItemTracked(id))) {
                list->ResetItems();
                list->setEnabled(false);
            }
        }
        for (unsigned id : kLamps) SetLampLit(GetDlgItemAs<QAbstractButton>(int(id)), false);
        // On a store, the emptied lists leave wProfinetFlags unchanged; on a load, the cleared
        // texts reach the controls.
        UpdateData(!bLoad);
        return;
    }
    // Storing reads the controls back, but only the port lists write into the set; the texts stay
    // members.
    if (!bLoad) {
        UpdateData(true);
        return;
    }
    LoadTexts(true);
    const ParameterSet& ps = g_ParameterSet;
    for (size_t i = 0; i < kLamps.size(); ++i)
        SetLampLit(GetDlgItemAs<QAbstractButton>(int(kLamps[i])),
                   IsLampLit(i, ps.byProfinetNetState, ps.byProfinetStatus));
    // The ports are editable when the variant flags report PROFINET or the module reports itself
    // present (byProfinetPresent not zero).
    const bool editable = g_VariantFlags.bProfinet || ps.byProfinetPresent;
    FillPortList(IDC_PORT1_ENABLE, editable);
    FillPortList(IDC_PORT2_ENABLE, editable);
    UpdateData(false);
}

void CPageProfinet::LoadTexts(bool present) {
    const ParameterSet& ps = g_ParameterSet;
    if (!present) {
        for (QString* s :
             {&m_strName, &m_strIp, &m_strMask, &m_strGateway, &m_strFirmware, &m_strMac, &m_strPort1Mac,
              &m_strPort2Mac, &m_strReachable, &m_strDataExchange, &m_strPort1Activity, &m_strPort2Activity})
            s->clear();
        return;
    }
    m_strName = plat::UnpackLatin1(ps.dwParam936, 8);
    m_strIp = PackedText(kIp);
    m_strMask = PackedText(kMask);
    m_strGateway = PackedText(kGateway);
    m_strFirmware = PackedText(kModuleFirmware);
    m_strMac = PackedText(kModuleMac);
    m_strPort1Mac = PackedText(kPort1Mac);
    m_strPort2Mac = PackedText(kPort2Mac);
    // The module is shown as reachable only for a presence byte of exactly 1.
    m_strReachable = YesNo(ps.byProfinetPresent == 1);
    m_strDataExchange = YesNo(ps.wProfinetFlags & (1u << 2));
    m_strPort1Activity = YesNo(ps.wProfinetFlags & (1u << 0));
    m_strPort2Activity = YesNo(ps.wProfinetFlags & (1u << 1));
}

void CPageProfinet::FillPortList(unsigned id, bool enable) {
    auto* list = qobject_cast<COwnComboBox*>(GetDlgItemTracked(id));
    if (!list) return;
    list->ResetItems();
    // Each text is followed by its key: "No" carries 0 and "Yes" carries 1.
    list->AddResString(IDS_NO);
    list->AddItemKey(0);
    list->AddResString(IDS_YES);
    list->AddItemKey(1);
    // A disabled list still shows the stored selection.
    list->setEnabled(enable);
}

CPageProfinet& PageProfinet() {
    // The QPointer turns null when the page is deleted, so the next call makes a new one.
    static QPointer<CPageProfinet> page;
    if (!page) {
        page = new CPageProfinet;
        page->setParent(nullptr);
    }
    return *page;
}
