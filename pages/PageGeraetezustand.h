#pragma once
// Tab 11, "Gerätezustand": the actuator's operating state and its fault and warning bits as a
// field of lamps (one table of lamp -> lit condition and gate), the five fault-history words
// as texts, and four commands: reset faults, start or stop the cyclic live update, clear the
// fault history. It edits nothing; the live jobs reload it after every cyclic step.
//
// "Störung zurücksetzen" sets bit 3 of the PC command word for the live read (starting one
// live cycle when none runs); "Störung zurückgesetzt" is shown once the read has sent the bit.
// A refused start, or a job that ends before sending it, takes the bit back and shows nothing.

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "pages/ControlRules.h"
#include "pages/ParDialog.h"
#include "pages/PcCommandPulse.h"

struct ParameterSet;
struct VariantFlags;

// The texts of one history word while its list is filled.
extern std::array<QString, 32> g_strFaultTexts;

class CPageGeraetezustand : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_RESET = 1003,
        IDC_CYCLIC = 1035,
        IDC_CLEAR_HISTORY = 1214,
        IDC_RESET_BUS = 1036,
        IDC_CYCLIC_BUS = 1037,
        IDC_HISTORY1 = 1144,  // 1144..1148: history words 1..5
        IDC_GROUP_HISTORY = 1499,
        IDC_GROUP_PC = 1500,
        IDC_GROUP_BUS = 1501,
        IDC_LAMP_READY = 1004,
        IDC_REMOTE_CAPTION = 1082,
        IDC_LAMP_FACTORY = 1010,
        IDC_FACTORY_CAPTION = 1586,
        IDC_LAMP_COMMISSIONING = 1009,
        IDC_COMMISSIONING_CAPTION = 1080,
    };
    static constexpr int kTemplateId = 135;
    static constexpr int kHistoryLists = 5;
    static constexpr unsigned IDS_RESET_DONE = 10017;
    static constexpr unsigned IDS_STOP_CYCLIC_FIRST = 10075;
    static constexpr unsigned IDS_ATTENTION = 10036;
    static constexpr unsigned IDS_NOT_AVAILABLE = 10084;
    static constexpr uint16_t kResetBit = 0x08;
    static constexpr unsigned kJobLiveRead = 3;
    static constexpr unsigned kJobClearHistory = 16;
    static constexpr unsigned kPulseTimer = 1;
    static constexpr uint32_t kPulsePollMs = 50;

    // What the lamp rules are evaluated on.
    struct State {
        const ParameterSet& ps;
        const VariantFlags& vf;
        uint16_t code1;  // structure code 1 (live while cyclic)
        uint16_t code2;  // structure code 2
        int typeFlag;
        int fibreOptic;
        int64_t firmware;
        bool hardwareFault;
    };
    static std::span<const LampRule<State>> LampRules();
    static std::span<const ControlRule<State>> ShowRules();

    CPageGeraetezustand();
    ~CPageGeraetezustand() override;

    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override { return Create(view, doc); }

    // The lines of a history list for this word: the texts of its set bits, in bit order;
    // bits without a text are left out.
    static QStringList HistoryLines(uint32_t word);

    void OnReset();
    void OnToggleCyclic();
    void OnClearHistory();
    void OnTimer(unsigned id) override;

    uint16_t StatusWord1() const { return m_wStatusWord1; }
    uint16_t StatusWord2() const { return m_wStatusWord2; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void FillHistory();

    CParDoc* m_pDoc = nullptr;
    uint16_t m_wStatusWord1 = 0;
    uint16_t m_wStatusWord2 = 0;
    PcCommandPulse m_pulse;
};

// The program's device-state page (made on first use).
CPageGeraetezustand& PageGeraetezustand();
