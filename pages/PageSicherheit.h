#pragma once
// Tab 3, "Sicherheit": the actuator's protective settings. Motor warning temperature, the
// reaction to a fault of the control source, emergency position, tight closing, motor
// heating, the attempts to overcome a blockage, and the valve's maintenance intervals, with
// the motor protection state shown as text. The basic variant shows its fixed maintenance
// values and its emergency position read-only.

#include <cstdint>

#include "pages/ParDialog.h"
#include "platform/SpinButton.h"

class COwnStatic;
namespace sicherheit {
struct FaultList;
}

class CPageSicherheit : public CParDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 136;

    CPageSicherheit();
    ~CPageSicherheit() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Spin and kill-focus handlers (reachable for tests); the spin handlers set the position
    // themselves and refuse the control's own step.
    bool OnDeltaPos(unsigned spinId, plat::NMUPDOWN& nm);
    void OnKillFocus(unsigned editId);

    int WarnTemperature() const { return m_nWarnTemp; }
    unsigned Cycles() const { return m_nCycles; }
    bool IsEditable() const { return m_bEditable; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void ApplyRules();
    void Load();
    void Store();
    void SetSpinPositions();
    // The arrow of one number field, from its member.
    void SetSpinPosition(unsigned editId);
    // The exchange of one number field: its line of DoDataExchange, which its leave handler
    // also runs alone.
    void ExchangeField(plat::DataExchange& dx, unsigned id);
    // The fault reaction list as the set holds it now.
    sicherheit::FaultList FaultListOfSet() const;

    int m_nWarnTemp = 0;
    int m_nEmergency = 0;
    unsigned m_nHours = 1;
    unsigned m_nCutoffs = 1;
    unsigned m_nCycles = 1000;
    bool m_bEditable = false;
    int m_nLoadedTightClose = -1;  // the tight-closing bit of the last load
    COwnStatic* m_ctlCaptions[8] = {};
};

// The program's safety page (made on first use).
CPageSicherheit& PageSicherheit();
