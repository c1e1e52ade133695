#pragma once
// What both output-simulation dialogs share: signal combos that force pairs of bits of the
// document's simulation block, the analogue value with its unit, "Original" and "Setzen",
// and the watch on the simulation job. The dialogs never talk to the actuator; while one is
// open, job 18 sends the block again and again, so every change here is effective at once.
//
// Opening releases the whole simulation (ReleaseSimulation): the plant's outputs are forced
// only by what the technician chooses in this session. When job 18 gives up, the dialog shows
// "Keine Verbindung zum Stellantrieb!" and closes, so nobody takes outputs for simulated that
// are not.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "dialogs/SimuSignals.h"
#include "platform/Dialog.h"

class CJobDispatcher;
class CParDoc;

class CSimuOutputDlg : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDC_CLOSE = 1300;
    static constexpr unsigned IDS_OUT_OF_RANGE = 10365;
    static constexpr unsigned IDS_ORIGINAL = 10468;  // "orig."
    static constexpr unsigned IDS_NO_CONNECTION = 32808;
    static constexpr unsigned IDS_CONNECTION_CAPTION = 32809;
    static constexpr unsigned kTimerJobWatch = 1;
    static constexpr uint32_t kJobWatchMs = 200;

    // The controls of the analogue value.
    struct AnalogControls {
        int edit;
        int unit;
        int original;
        int set;
    };

    CParDoc* GetDocument() const { return m_pDoc; }
    // Public for tests.
    void OnTimer(unsigned id) override;

    QString m_strAnalogValue;  // the edit's text
    int m_nUnit = -1;          // the unit combo's index

protected:
    // `lowHighIds`: the string ids of combo entries 0 and 1.
    CSimuOutputDlg(int templateId, CParDoc* doc, CJobDispatcher& dispatcher, QWidget* parent,
                   const std::vector<SimSignalBit>& signalBits, AnalogControls analog,
                   std::array<unsigned, 2> lowHighIds, uint16_t SimulationBlock::*analogWord,
                   uint32_t SimulationBlock::*unitWord);

    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

    SimulationBlock& Block();

private:
    void OnSignalChange(const SimSignalBit& signal);
    void OnUnitChange();
    void OnOriginal();
    // "Setzen" (quiet = false) or leaving the edit (quiet = true).
    void TakeValue(bool quiet);
    void OnEditKillFocus();
    // The stored raw value in the stored unit (empty for an unknown unit).
    QString StoredText();
    void ShowStoredValue();
    void SetEditReadOnly(bool readOnly);

    CParDoc* m_pDoc;
    CJobDispatcher& m_dispatcher;
    const std::vector<SimSignalBit>& m_signals;
    AnalogControls m_analog;
    std::array<unsigned, 2> m_lowHighIds;
    uint16_t SimulationBlock::*m_analogWord;
    uint32_t SimulationBlock::*m_unitWord;
};
