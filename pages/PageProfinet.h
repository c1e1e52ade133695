#pragma once
// Tab 7, "PROFINET": identity and state of the actuator's PROFINET module (name and address
// texts, reachability, data exchange, bus activity, twelve status lamps) and the two
// port-enable settings, the only values edited here (bits 10 and 11 of wProfinetFlags). The
// module fills the block from firmware 3.16 on; for older firmware the page is empty and
// disabled, and storing leaves the bits alone.

#include <QString>
#include <array>
#include <cstdint>

#include "pages/ParDialog.h"

class CPageProfinet : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_DEVICE_NAME = 1110,
        IDC_IP_ADDRESS = 1111,
        IDC_SUBNET_MASK = 1112,
        IDC_GATEWAY = 1113,
        IDC_MODULE_FIRMWARE = 1114,
        IDC_MODULE_MAC = 1115,
        IDC_REACHABLE = 1116,
        IDC_DATA_EXCHANGE = 1117,
        IDC_PORT1_MAC = 1118,
        IDC_PORT1_ACTIVITY = 1119,
        IDC_PORT2_MAC = 1120,
        IDC_PORT2_ACTIVITY = 1121,
        IDC_PORT1_ENABLE = 1752,
        IDC_PORT2_ENABLE = 1590,
    };
    static constexpr int kTemplateId = 102;
    static constexpr int64_t kFirstFirmware = 316000000;  // the block exists above this number
    static constexpr unsigned kPort1Bit = 10;
    static constexpr unsigned kPort2Bit = 11;
    // The lamps: the first seven show byProfinetNetState bits 0-6, the rest byProfinetStatus
    // bits 0-4.
    static constexpr std::array<unsigned, 12> kLamps = {1739, 1741, 1743, 1744, 1746, 1747,
                                                        1748, 1754, 1755, 1756, 1761, 1763};

    CPageProfinet();
    ~CPageProfinet() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Whether lamp i of kLamps is lit for these state bytes.
    static bool IsLampLit(size_t lamp, uint8_t netState, uint8_t status);

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void LoadTexts(bool present);
    void FillPortList(unsigned id, bool enable);

    // Texts in the order of the controls 1110-1115, 1118, 1120.
    QString m_strName, m_strIp, m_strMask, m_strGateway, m_strFirmware, m_strMac, m_strPort1Mac, m_strPort2Mac;
    QString m_strReachable, m_strDataExchange, m_strPort1Activity, m_strPort2Activity;
};

// The program's PROFINET page (made on first use).
CPageProfinet& PageProfinet();
