#pragma once
// Tab 4, "Sonstiges": the settings that belong to no other page. Display language,
// orientation and standby behaviour of the local display, customer variant and parameters,
// brake force and run-up time, the positioner's dead band, the delay of the mains-fault
// message, proportional travel and its run times, end-position speed, acceptance time, the
// torque-measuring flange, DC-link voltage limit and run-time monitoring, connectivity, the
// remote control unit, self-hold, the LC filter and the failed login attempts. Most of it is
// editable only in the advanced variant, much of it only from some firmware on.
//
// The page works on members of its own: a load fills them from the set, the store writes back
// only what differs from the load. So a list that shows a stored value in a coarser form (a
// self-hold of 5 shown as "aktiv", an unknown orientation shown as "0°", an unset run time
// shown as the determined one) leaves the set as it was unless the user changes it, and a list
// that shows only a placeholder stores nothing.

#include <cstdint>
#include <iterator>

#include "pages/ParDialog.h"

class COwnComboBox;
class COwnStatic;
class QComboBox;
namespace sonstiges {
struct SpinRule;
}

class CPageSonstiges : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_LANGUAGE = 1024,
        IDC_CUSTOMER_VARIANT = 1099,
        IDC_CUSTOMER_VARIANT_SPIN = 1206,
        IDC_RUN_UP = 1110,
        IDC_RUN_UP_SPIN = 1111,
        IDC_BRAKE_FORCE = 1112,
        IDC_BRAKE_FORCE_SPIN = 1113,
        IDC_DEAD_BAND_MIN = 1118,
        IDC_DEAD_BAND_MIN_SPIN = 1119,
        IDC_DEAD_BAND_MAX = 1122,
        IDC_DEAD_BAND_MAX_SPIN = 1123,
        IDC_MAINS_DELAY = 1124,
        IDC_MAINS_DELAY_SPIN = 1125,
        IDC_USER_CLOSE_SPIN = 1126,
        IDC_USER_OPEN_SPIN = 1127,
        IDC_ACCEPTANCE = 1130,
        IDC_ACCEPTANCE_SPIN = 1131,
        IDC_LC_FILTER = 1266,
        IDC_PROP_TRAVEL = 1371,
        IDC_DET_CLOSE = 1372,
        IDC_USER_CLOSE = 1373,
        IDC_DET_OPEN = 1374,
        IDC_USER_OPEN = 1375,
        IDC_CUSTOMER_PARAM_1 = 1510,
        IDC_CUSTOMER_PARAM_2 = 1511,
        IDC_CUSTOMER_PARAM_3 = 1434,
        IDC_CUSTOMER_PARAM_4 = 1435,
        IDC_ORIENTATION = 1583,
        IDC_BLUETOOTH = 1585,
        IDC_STANDBY_DISPLAY = 1588,
        IDC_WEB_SERVER = 1589,
        IDC_END_POS_SPEED = 1608,
        IDC_FLANGE_CONNECTION = 1611,
        IDC_FLANGE_TYPE = 1613,
        IDC_LIMIT_DC_LINK = 1635,
        IDC_RUN_TIME_MONITOR = 1636,
        IDC_REMOTE_MODE = 1637,
        IDC_REMOTE_BAUD = 1638,
        IDC_REMOTE_ACTIVE = 1639,
        IDC_REMOTE_MODE_CAPTION = 1643,
        IDC_REMOTE_BAUD_CAPTION = 1644,
        IDC_REMOTE_ACTIVE_CAPTION = 1645,
        IDC_REMOTE_FRAME = 1693,
        IDC_SELF_HOLD = 1722,
        IDC_FLANGE_TYPE_CAPTION = 1723,
        IDC_USB = 1725,
        IDC_FTP = 1726,
        IDC_STANDBY_TIME = 10740,
        IDC_LOGIN_FAILURES = 10742,
    };
    static constexpr int kTemplateId = 137;
    // Owner-drawn captions and group frames (the navigation tree marks them).
    static constexpr unsigned kCaptions[] = {1509, 1486, 1484, 1481, 1584, 1485, 1478, 1483, 1482,
                                             1586, 1610, 1609, 1612, 1641, 1642, 1528, 1728};
    static constexpr unsigned kCustomerParams[] = {IDC_CUSTOMER_PARAM_1, IDC_CUSTOMER_PARAM_2, IDC_CUSTOMER_PARAM_3,
                                                   IDC_CUSTOMER_PARAM_4};

    CPageSonstiges();
    ~CPageSonstiges() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Spin and kill-focus handlers (reachable for tests). A spin handler sets the position
    // itself and refuses the control's own step.
    bool OnDeltaPos(unsigned spinId, plat::NMUPDOWN& nm);
    void OnKillFocus(unsigned editId);

    bool IsEditable() const { return m_bEditable; }
    CParDoc* Document() const { return m_pDoc; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    // Everything the page exchanges, in the units of the set.
    struct Members {
        int brakeForce = 0;
        uint8_t runUp = 0;
        uint16_t deadBandMin = 0, deadBandMax = 0;
        uint8_t mainsDelay = 0;
        uint8_t customerVariant = 0;
        uint16_t customerParam[4] = {};
        uint16_t userClose = 0, userOpen = 0;
        uint16_t detClose = 0, detOpen = 0;
        int propTravel = 0;  // 0 "Autom. Ermittlung", 1 "Benutzerdefiniert"
        uint8_t acceptance = 0;
        uint16_t standbyTime = 0;
        uint8_t loginFailures = 0;
        int lcFilter = 0;
        int language = 0, orientation = 0, standbyDisplay = 0, selfHold = 0;
        int limitDcLink = 0, runTimeMonitor = 0, webServer = 0, ftp = 0;
        int endPosSpeed = 0, flangeConnection = 0, flangeType = 0;
        int remoteMode = 0, remoteBaud = 0, remoteActive = 0;
        bool operator==(const Members&) const = default;
    };

    COwnComboBox* Combo(unsigned id);
    void ApplyRules();
    void ApplyRemoteEnabling();
    void Load();
    void FillLists();
    void FillLanguages();
    void SelectFixedItems();
    void Store();
    void StoreAndRemember();
    // The store's exchange: a dead band pair the store would not take is refused with its
    // message, and the fields show the set's pair at once.
    void RefuseCrossedDeadBand(plat::DataExchange& dx);
    int SpinMemberValue(unsigned spinId) const;
    void SetSpinPosition(const sonstiges::SpinRule& r);
    // The exchange line of one number with a spin (its edit's id), as DoDataExchange runs it.
    void ExchangeNumber(plat::DataExchange& dx, unsigned editId);
    // The dead band fields and their spins show the members.
    void ShowDeadBand();
    // The members as a load of the current set gives them.
    Members MembersFromSet() const;
    void SetSpinPositions();
    int RunUpMax() const;

    void OnCustomerVariantChanged();
    void OnPropTravelChanged();
    void OnRemoteActiveChanged();
    void OnRemoteModeChanged();
    void OnRemoteBaudChanged();
    void OnFlangeConnectionChanged();

    CParDoc* m_pDoc = nullptr;
    bool m_bEditable = false;
    bool m_bStoring = false;  // the exchange is the store's
    Members m;
    Members m_loaded;  // as the last load left them
    COwnStatic* m_ctlCaptions[std::size(kCaptions)] = {};
};

// The program's miscellaneous page (made on first use).
CPageSonstiges& PageSonstiges();
