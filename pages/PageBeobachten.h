#pragma once
// Tab 9, "B+B" (observe and operate): the actuator's live values (control source, command,
// speed or positioning time, switch-off reason, contacts, temperatures, voltages, currents,
// analogue and binary inputs, safety behaviour, torque-flange values) and the commands that
// move it from the PC: AUF, ZU, STOPP, NOT, local/remote, the cyclic live update and the zero
// adjustment of a torque-measuring flange. The live jobs reload it after each step.
//
// The command buttons write the command word of the set and the PC command word the live
// read sends. Local/remote changes its state only once job 10 has started, and takes it back
// when the job fails. The page edits nothing of the set; a load copies the torque-switch bits
// into their flags and corrects a position above 300 %.

#include <QString>
#include <cstdint>
#include <map>
#include <span>

#include "pages/ControlRules.h"
#include "pages/ParDialog.h"

struct ParameterSet;
struct VariantFlags;

class CPageBeobachten : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_CONTROL_SOURCE = 1048,
        IDC_COMMAND = 1044,
        IDC_COMMAND_CAPTION = 1078,
        IDC_SPEED_CAPTION = 1652,
        IDC_SPEED = 1047,
        IDC_SPEED_UNIT = 1230,
        IDC_SWITCH_OFF = 1041,
        IDC_INTERMEDIATE_CLOSE = 1049,
        IDC_INTERMEDIATE_OPEN = 1050,
        IDC_SAFETY = 1061,
        IDC_SETPOINT = 1453,
        IDC_POSITION = 1452,
        IDC_DCS_SETPOINT = 1116,
        IDC_DCS_ACTUAL = 1060,
        IDC_PROCESS_ACTUAL = 1043,
        IDC_MOTOR_TEMP = 1045,
        IDC_MOTOR_WARNING = 1053,
        IDC_DC_LINK = 1046,
        IDC_MOTOR_CURRENT = 1059,
        IDC_ELECTRONICS_TEMP = 1052,
        IDC_AE1 = 1051,
        IDC_AE2 = 1054,
        IDC_AA2 = 1062,
        IDC_IN_CLOSE = 1056,
        IDC_IN_OPEN = 1055,
        IDC_IN_STOP = 1057,
        IDC_IN_EMERGENCY = 1058,
        IDC_IN_MODE = 1063,
        IDC_FLANGE_VALUE = 1606,
        IDC_FLANGE_OFFSET = 1605,
        IDC_SQ_CLOSE = 1609,
        IDC_SQ_OPEN = 1611,
        IDC_BUS_SETPOINT = 1176,
        IDC_BUS_SPIN = 1178,
        IDC_CYCLIC = 1033,
        IDC_CLOSE = 1165,
        IDC_OPEN = 1164,
        IDC_EMERGENCY = 1167,
        IDC_STOP = 1166,
        IDC_LOCAL_REMOTE = 1038,
        IDC_FLANGE_ZERO = 1214,
        IDC_FLANGE_ZERO_RESET = 1215,
        IDC_GROUP_BINARY = 1229,
        IDC_GROUP_ANALOG = 1228,
        IDC_GROUP_POSITION = 1491,
        IDC_GROUP_DCS = 1451,
        IDC_GROUP_OPERATE = 1492,
        IDC_GROUP_BUS = 1493,
        IDC_GROUP_FLANGE = 1602,
    };
    static constexpr int kTemplateId = 131;
    static constexpr unsigned IDS_STOP_CYCLIC_LOCAL_REMOTE = 10072;
    static constexpr unsigned IDS_STOP_CYCLIC_FLANGE = 10681;
    static constexpr unsigned IDS_ATTENTION = 10036;
    static constexpr unsigned kJobLiveRead = 3;
    static constexpr unsigned kJobControlWord = 10;
    static constexpr unsigned kJobCommand = 12;
    static constexpr unsigned kJobFlangeZero = 25;
    static constexpr unsigned kJobFlangeZeroReset = 29;
    static constexpr uint16_t kBitOpen = 0x01, kBitClose = 0x02, kBitEmergency = 0x04, kBitLocalRemote = 0x80;
    static constexpr unsigned kLocalRemoteTimer = 1;
    static constexpr uint32_t kLocalRemotePollMs = 50;

    // What the show and enable rules are evaluated on.
    struct State {
        const ParameterSet& ps;
        const VariantFlags& vf;
        int64_t firmware;  // the document's current firmware text
        uint16_t statusWord2;
        int optionFlag;
        bool connected;
    };
    static std::span<const ControlRule<State>> Rules();

    CPageBeobachten();
    ~CPageBeobachten() override;

    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override { return Create(view, doc); }

    // Texts of the coded values (pure functions of the words given).
    static QString ControlSourceText(uint16_t statusWord2, const ParameterSet& ps, const QString& previous);
    static QString SwitchOffText(uint16_t statusWord2, const ParameterSet& ps);
    static QString MilliampText(int16_t value);  // x/500, "0.0" below 25 in magnitude
    // 1 speed, 4 linear speed, otherwise a positioning time; caption and unit string ids.
    static unsigned SpeedCaptionId(int kind);
    static unsigned SpeedUnitId(int kind, bool minutes);

    void OnCyclic();
    // radio 0 ZU, 1 AUF, 2 STOPP, 3 NOT
    void OnOperate(int radio);
    void OnLocalRemote();
    void OnFlangeZero(unsigned job);
    void OnTimer(unsigned id) override;

    int LocalRemoteState() const { return m_nLocalRemote; }
    int SelectedCommand() const { return m_nCommand; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    State MakeState() const;
    void LoadValues(const State& s);
    void SetCommandBits(uint16_t bits);

    CParDoc* m_pDoc = nullptr;
    std::map<unsigned, QString> m_values;
    int m_nCommand = 2;
    int m_nLocalRemote = 0;
    int m_nBusSetpoint = 0;
    uint16_t m_wStatusWord2 = 0;
    // Local/remote before a running job 10, restored when it fails.
    bool m_bLocalRemotePending = false;
    int m_nLocalRemoteBefore = 0;
    uint8_t m_byLocalRemoteBefore = 0;
};

// The program's observe page (made on first use).
CPageBeobachten& PageBeobachten();
