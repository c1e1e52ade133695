#pragma once
// Tab 1, "Armatur": how the actuator drives the valve. Closing direction, the four motor
// speeds (as steps, or as free values for the advanced variant: speeds, positioning speeds or
// positioning times by actuator kind), the tripping torque in both directions, the
// end-position ranges with their seating mode, and the optional additional gearbox with its
// type and data.
//
// Lists store codes, never positions: a list without a selection keeps the stored value, and
// a speed list the user did not touch keeps its speed exactly (the list shows steps only).

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "model/GearboxSettings.h"
#include "pages/EinstellungenRules.h"
#include "pages/ParDialog.h"
#include "platform/SpinButton.h"

class COwnComboBox;
class COwnStatic;
class QComboBox;

class CPageEinstellungen : public CParDialog {
    Q_OBJECT
public:
    // Control ids of template 134.
    enum : unsigned {
        IDC_CLOSING_DIRECTION = 1054,
        IDC_CAP_CLOSING_DIRECTION = 1459,
        IDC_SPEED_CLOSE = 1058,
        IDC_SPEED_OPEN = 1059,
        IDC_SPEED_EM_CLOSE = 1060,
        IDC_SPEED_EM_OPEN = 1061,
        IDC_SPEED_EDIT_CLOSE = 1069,
        IDC_SPEED_EDIT_OPEN = 1072,
        IDC_SPEED_EDIT_EM_CLOSE = 1071,
        IDC_SPEED_EDIT_EM_OPEN = 1073,
        IDC_SPEED_SPIN_CLOSE = 1070,
        IDC_SPEED_SPIN_OPEN = 1075,
        IDC_SPEED_SPIN_EM_CLOSE = 1074,
        IDC_SPEED_SPIN_EM_OPEN = 1076,
        IDC_CAP_SPEED_CLOSE = 1083,
        IDC_CAP_SPEED_OPEN = 1084,
        IDC_CAP_SPEED_EM_CLOSE = 1085,
        IDC_CAP_SPEED_EM_OPEN = 1086,
        IDC_GROUP_SPEED = 1388,
        IDC_GROUP_SPEED_EM = 1387,
        IDC_TORQUE_CLOSE = 1063,
        IDC_TORQUE_OPEN = 1064,
        IDC_GROUP_TORQUE = 1348,
        IDC_CAP_TORQUE_CLOSE = 1349,
        IDC_CAP_TORQUE_OPEN = 1350,
        IDC_END_CLOSE = 1065,
        IDC_END_CLOSE_SPIN = 1066,
        IDC_END_OPEN = 1067,
        IDC_END_OPEN_SPIN = 1068,
        IDC_GROUP_END_POSITIONS = 1460,
        IDC_GROUP_SEATING = 1461,
        IDC_SEATING_CLOSE = 1055,
        IDC_SEATING_OPEN = 1057,
        IDC_GROUP_GEARBOX = 1634,
        IDC_MEASURE_COMBO = 1239,
    };
    static constexpr int kTemplateId = 134;
    static constexpr unsigned IDS_INPUT_SPEED_EXCEEDED = 10706;
    static constexpr unsigned IDS_INPUT_TORQUE_EXCEEDED = 10707;
    static constexpr unsigned IDS_INPUT_FORCE_EXCEEDED = 10708;
    static constexpr unsigned IDS_CAUTION = 10036;

    CPageEinstellungen();
    ~CPageEinstellungen() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // The type-F speed spins: lowest value, step and highest value (display units).
    void SetSpeedSpinRange(int lower, int step, int upper);

    // Speed rows 0..3 (CLOSE, OPEN, emergency CLOSE, emergency OPEN): list, edit, spin, caption.
    static constexpr unsigned kSpeedComboIds[4] = {IDC_SPEED_CLOSE, IDC_SPEED_OPEN, IDC_SPEED_EM_CLOSE,
                                                   IDC_SPEED_EM_OPEN};
    static constexpr unsigned kSpeedEditIds[4] = {IDC_SPEED_EDIT_CLOSE, IDC_SPEED_EDIT_OPEN, IDC_SPEED_EDIT_EM_CLOSE,
                                                  IDC_SPEED_EDIT_EM_OPEN};
    static constexpr unsigned kSpeedSpinIds[4] = {IDC_SPEED_SPIN_CLOSE, IDC_SPEED_SPIN_OPEN, IDC_SPEED_SPIN_EM_CLOSE,
                                                  IDC_SPEED_SPIN_EM_OPEN};
    static constexpr unsigned kSpeedCaptionIds[4] = {IDC_CAP_SPEED_CLOSE, IDC_CAP_SPEED_OPEN, IDC_CAP_SPEED_EM_CLOSE,
                                                     IDC_CAP_SPEED_EM_OPEN};

    // Handlers, reachable for tests. The spin handlers set the position themselves and refuse
    // the control's own step.
    bool OnDeltaPosEndClose(plat::NMUPDOWN& nm);
    bool OnDeltaPosEndOpen(plat::NMUPDOWN& nm);
    void OnKillFocusEndClose();
    void OnKillFocusEndOpen();
    bool OnDeltaPosSpeed(int row, plat::NMUPDOWN& nm);
    void OnKillFocusSpeed(int row);
    void OnSelChangeSpeed(int row);
    void OnSelChangeTorque(int which);
    void OnSelChangeGearKind();
    void OnSelChangeGearType();
    void OnKillFocusGearEdit(unsigned id);
    void OnChangeGearTravelOrRatio();

    const einstellungen::EndPositionLimits& EndLimits() const { return m_limits; }
    const einstellungen::SpeedLimits& SpeedDisplay() const { return m_speed; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    // The exchange of one input field: its line of DoDataExchange, which its leave handler also
    // runs alone.
    void ExchangeField(plat::DataExchange& dx, unsigned id);
    void LoadFromSet();
    void LoadGearboxState();
    void ApplyEndPositionLimits(bool force);
    void ComputeSpeedLimits();
    void ShowSpeedCaptions();
    void ShowTorqueCaptions();
    // Empties `combo` and shows `text` (the set's own value) as its one item, without a code.
    void ShowOwnValue(COwnComboBox* combo, const QString& text);
    void FillSpeedCombo(int row, uint16_t speed, bool enabled);
    void FillFixedSpeedCombo(int row, uint16_t speed);
    void ShowSpeedEdit(int row);
    void ShowSpeedControls(bool enableCombos);
    void FillTorqueCombo(unsigned id, uint8_t step, bool enabled);
    void FillTorqueCombos(bool enabled);
    void FillSeatingCombo(unsigned id, bool set, bool enabled);
    void FillClosingDirection(bool enabled);
    void FillGearKind();
    void FillGearType();
    void SelectGearType();
    void ShowGearCaptions(int kind);
    void ApplyGearEnabling(int kind);
    void ShowGearValues();
    void ShowSignalGear();
    void CheckInputSpeed(int row);
    void RebuildAfterGearChange();
    void StoreToSet();
    void StoreGearbox();
    // Keeps a changed gearbox value (against `before`) inside the limits of its field; true
    // when the value changed.
    bool LimitGearValue(unsigned id, const einstellungen::GearboxValues& before);
    uint16_t& SpeedMember(int row) const;
    COwnComboBox* Combo(unsigned id);
    bool AnyGearbox() const;

    einstellungen::EndPositionLimits m_limits{50, 50};
    einstellungen::SpeedLimits m_speed;
    int m_bMinutes = 0;
    int m_bAdvancedAtLoad = 0;
    int m_nEndClose = 0;
    int m_nEndOpen = 0;
    einstellungen::GearboxValues m_gear;
    bool m_bGearAvailable = false;
    bool m_bUserDefined = true;
    std::vector<GearboxTypeItem> m_typeItems;
    QStringList m_strPool;  // every text put into an owner-drawn list
    QComboBox* m_pMeasure = nullptr;
    COwnStatic* m_ctlGroups[7] = {};
};

// The program's valve-settings page (made on first use).
CPageEinstellungen& PageEinstellungen();
