/*
 * Edits the page's miscellaneous actuator parameters, all kept in the global g_ParameterSet: brake
 * force, run-up, position dead band, mains-fault delay, customer variant and its parameters,
 * proportional run times, acceptance time, display and login settings, monitoring and Profinet
 * switches, flange input and remote unit. MembersFromSet copies the set into the member struct m.
 * Load also fills the lists and records m_loaded, and UpdateData(false) shows it all. Store reads
 * the fields back and writes to the set only what differs from m_loaded, after which
 * StoreAndRemember takes the set as the new reference. ApplyRules builds a Ctx from firmware
 * number, variant flags and set, and kFieldRules shows or enables controls from it. Spin and leave
 * handlers exchange one field alone through ExchangeNumber, while several list handlers write
 * their choice straight into the set.
 */
#include "pages/PageSonstiges.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <span>

#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/ControlRules.h"
#include "pages/PageHost.h"
#include "pages/PageStringIds.h"
#include "pages/SonstigesRules.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"

namespace {

using P = CPageSonstiges;

// String resource ids for list texts. In each array below, an item's index is also the code it is
// stored with, since fill and FillLists add them as AddKeyedString(ids[i], i).
constexpr unsigned IDS_NONE = 10059;  // " nicht vorhanden" of the flange list
constexpr unsigned IDS_AUTO = 10499;
constexpr unsigned IDS_USER_DEFINED = 10500;
constexpr unsigned IDS_0_DEG = 10664;
constexpr unsigned IDS_180_DEG = 10665;
constexpr unsigned IDS_90_LEFT = 10733;
constexpr unsigned IDS_90_RIGHT = 10734;
// Only the first four are offered up to firmware 310000000; the fifth is added above it.
constexpr unsigned kStandbyIds[5] = {10735, 10736, 10737, 10738, 140};
constexpr unsigned kSpeedModeIds[3] = {10674, 10675, 10676};
constexpr unsigned kFlangeTypeIds[3] = {164, 165, 166};
// The third entry is offered only when the variant has the analog extension.
constexpr unsigned kFlangeInputIds[3] = {IDS_NONE, 10678, 10679};
constexpr unsigned kRemoteModeIds[2] = {129, 132};
constexpr unsigned kBaudIds[4] = {133, 134, 135, 136};

// The display turns by a quarter from this firmware on.
constexpr int64_t kQuarterTurnsFirmware = 307170705;
// wMonitorFlags bits: set switches the function off.
constexpr unsigned kBitLimitDcLink = 1, kBitRunTimeMonitor = 2;
// wProfinetFlags bits of the web server and FTP.
constexpr unsigned kBitWebServer = 13, kBitFtp = 14;

// What the show and enable rules look at.
struct Ctx {
    // The stored firmware number, compared as a plain integer against the thresholds in
    // kFieldRules.
    int64_t fw;
    bool editable;
    // True only above firmware 258000000 with a nonzero customer variant in the set, so it follows
    // the stored value, not what is typed (OnCustomerVariantChanged covers typing).
    bool customerVariant;
    // Needs firmware 311000000 or later, the editable variant and a nonzero flange connection in
    // the set.
    bool flange;
    // Decided by sonstiges::RemoteUnitGroupShown from the variant, the Modbus flags, firmware and
    // one character of the order number.
    bool remoteGroup;
    bool propTravel;
    // Taken from the proportional travel list's current index, so a pick not yet stored already
    // counts.
    bool userDefined;
    // Either the variant flag or the set's own Profinet marker is enough.
    bool profinet;
};

// clang-format off
constexpr ControlRule<Ctx> kFieldRules[] = {
    {P::IDC_CUSTOMER_VARIANT, RuleAction::Enable, [](const Ctx& c) { return c.fw > 222000000; }},
    {P::IDC_CUSTOMER_VARIANT_SPIN, RuleAction::Enable, [](const Ctx& c) { return c.fw > 222000000; }},
    {P::IDC_DEAD_BAND_MIN, RuleAction::Enable, [](const Ctx& c) { return c.fw > 238000000; }},
    {P::IDC_DEAD_BAND_MAX, RuleAction::Enable, [](const Ctx& c) { return c.fw > 238000000; }},
    {P::IDC_MAINS_DELAY, RuleAction::Enable, [](const Ctx& c) { return c.fw > 238000000; }},
    {P::IDC_PROP_TRAVEL, RuleAction::Enable, [](const Ctx& c) { return c.propTravel; }},
    {P::IDC_USER_CLOSE, RuleAction::Enable, [](const Ctx& c) { return c.propTravel && c.userDefined; }},
    {P::IDC_USER_OPEN, RuleAction::Enable, [](const Ctx& c) { return c.propTravel && c.userDefined; }},
    {P::IDC_USER_CLOSE_SPIN, RuleAction::Enable, [](const Ctx& c) { return c.propTravel && c.userDefined; }},
    {P::IDC_USER_OPEN_SPIN, RuleAction::Enable, [](const Ctx& c) { return c.propTravel && c.userDefined; }},
    {P::IDC_CUSTOMER_PARAM_1, RuleAction::Enable, [](const Ctx& c) { return c.customerVariant; }},
    {P::IDC_CUSTOMER_PARAM_2, RuleAction::Enable, [](const Ctx& c) { return c.customerVariant; }},
    {P::IDC_CUSTOMER_PARAM_3, RuleAction::Enable, [](const Ctx& c) { return c.customerVariant; }},
    {P::IDC_CUSTOMER_PARAM_4, RuleAction::Enable, [](const Ctx& c) { return c.customerVariant; }},
    {P::IDC_LC_FILTER, RuleAction::Enable, [](const Ctx& c) { return c.fw >= 258290711; }},
    {P::IDC_ACCEPTANCE, RuleAction::Enable, [](const Ctx& c) { return (c.fw >= 304000000 && c.editable) || c.fw > 305000000; }},
    {P::IDC_ACCEPTANCE_SPIN, RuleAction::Enable, [](const Ctx& c) { return (c.fw >= 304000000 && c.editable) || c.fw > 305000000; }},
    {P::IDC_END_POS_SPEED, RuleAction::Enable, [](const Ctx& c) { return (c.fw >= 304000000 && c.editable) || c.fw > 305000000; }},
    {P::IDC_FLANGE_CONNECTION, RuleAction::Enable, [](const Ctx& c) { return c.fw >= 304000000 && c.editable; }},
    {P::IDC_FLANGE_TYPE_CAPTION, RuleAction::Show, [](const Ctx& c) { return c.flange; }},
    {P::IDC_FLANGE_TYPE, RuleAction::Show, [](const Ctx& c) { return c.flange; }},
    {P::IDC_FLANGE_TYPE, RuleAction::Enable, [](const Ctx& c) { return c.flange; }},
    {P::IDC_LIMIT_DC_LINK, RuleAction::Enable, [](const Ctx& c) { return c.fw > 305000000; }},
    {P::IDC_RUN_TIME_MONITOR, RuleAction::Enable, [](const Ctx& c) { return c.fw > 305000000; }},
    {P::IDC_REMOTE_MODE, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_BAUD, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_ACTIVE, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_MODE_CAPTION, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_BAUD_CAPTION, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_ACTIVE_CAPTION, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    {P::IDC_REMOTE_FRAME, RuleAction::Show, [](const Ctx& c) { return c.remoteGroup; }},
    // What only the editable variant may change.
    {P::IDC_LANGUAGE, RuleAction::Enable, [](const Ctx& c) { return c.editable; }},
    {P::IDC_ORIENTATION, RuleAction::Enable, [](const Ctx& c) { return c.editable && c.fw > 303160321; }},
    {P::IDC_STANDBY_DISPLAY, RuleAction::Enable, [](const Ctx& c) { return c.editable && c.fw > 307000000; }},
    {P::IDC_STANDBY_TIME, RuleAction::Enable, [](const Ctx& c) { return c.editable; }},
    {P::IDC_LOGIN_FAILURES, RuleAction::Enable, [](const Ctx& c) { return c.editable && c.fw > 314000000; }},
    {P::IDC_BLUETOOTH, RuleAction::Enable, [](const Ctx&) { return false; }},
    {P::IDC_USB, RuleAction::Enable, [](const Ctx&) { return false; }},
    {P::IDC_WEB_SERVER, RuleAction::Enable, [](const Ctx& c) { return c.editable && c.fw > 316000000 && c.profinet; }},
    {P::IDC_FTP, RuleAction::Enable, [](const Ctx& c) { return c.editable && c.fw > 316000000 && c.profinet; }},
};
// clang-format on

// A list of one item without a code: it shows a fixed text and stores nothing.
void FillSingleText(COwnComboBox* c, unsigned stringId) {
    // Cleared first so a repeated load does not pile items onto what an earlier fill left.
    c->ResetItems();
    // Added without a key, so the code exchange cannot select it; SelectFixedItems selects it
    // after the load.
    c->AddResString(stringId);
}

// A display language; code 31 has no text of its own.
void AddLanguage(COwnComboBox* c, int code) {
    // A negative id means no resource text for the code.
    const int id = LanguageTextId(code);
    // Without a text, resource 0 takes the slot and its text is replaced right after.
    const int index = c->AddResString(id < 0 ? 0u : unsigned(id));
    if (id < 0) c->setItemText(index, QStringLiteral("fränggisch"));
    // The key is the language code itself, which DDX_CodeList and SelectItemCode match against
    // byLcdLanguage.
    c->AddItemKey(unsigned(code));
}

}  // namespace

// Each handler is bound to its control id here, before the page's window exists.
CPageSonstiges::CPageSonstiges() : CParDialog(kTemplateId) {
    MapNotify(IDC_CUSTOMER_VARIANT, plat::EN_CHANGE, [this] { OnCustomerVariantChanged(); });
    MapSetChoice(IDC_PROP_TRAVEL, plat::CBN_SELCHANGE, [this] { OnPropTravelChanged(); });
    MapSetChoice(IDC_REMOTE_ACTIVE, plat::CBN_SELCHANGE, [this] { OnRemoteActiveChanged(); });
    MapSetChoice(IDC_REMOTE_MODE, plat::CBN_SELCHANGE, [this] { OnRemoteModeChanged(); });
    MapSetChoice(IDC_REMOTE_BAUD, plat::CBN_SELCHANGE, [this] { OnRemoteBaudChanged(); });
    MapSetChoice(IDC_FLANGE_CONNECTION, plat::CBN_SELCHANGE, [this] { OnFlangeConnectionChanged(); });
    // Every spin rule pairs a spin with its edit field: the spin's steps go to OnDeltaPos and
    // leaving the field to OnKillFocus, both exchanging that one field alone.
    for (const sonstiges::SpinRule& r : sonstiges::SpinRules()) {
        const unsigned spin = r.spinId, edit = r.editId;
        MapDeltaPos(int(spin), [this, spin](plat::NMUPDOWN& nm) { return OnDeltaPos(spin, nm); });
        MapNotify(int(edit), plat::EN_KILLFOCUS, [this, edit] { OnKillFocus(edit); });
    }
}

CPageSonstiges::~CPageSonstiges() = default;

bool CPageSonstiges::Create(QWidget* parent) {
    // On failure the page stays without controls and DoUpdatePage returns at once, since IsWindow
    // is false.
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageSonstiges::CreatePage(QWidget* view, CParDoc* doc) {
    // The document is kept before the window is made.
    m_pDoc = doc;
    return Create(view);
}

COwnComboBox* CPageSonstiges::Combo(unsigned id) {
    // Null when the id is missing or is not an owner-drawn list; every caller checks.
    return qobject_cast<COwnComboBox*>(GetDlgItemTracked(id));
}

int CPageSonstiges::RunUpMax() const {
    // In member units of tenths, so the run-up field allows up to 2.0 on a modulating variant and
    // 1.0 otherwise (DDX_Scaled divides by 10).
    return g_VariantFlags.bModulating ? 20 : 10;
}

bool CPageSonstiges::OnInitDialog() {
    const ParameterSet& ps = g_ParameterSet;
    // The plain proportional travel list gives the standard heights, so the owner-drawn lists
    // match it.
    if (auto* plain = GetDlgItemAs<QComboBox>(IDC_PROP_TRAVEL)) {
        int field = 0, item = 0;
        COwnComboBox::GetStandardHeights(*plain, field, item);
        for (unsigned id :
             {IDC_LANGUAGE, IDC_ORIENTATION, IDC_LIMIT_DC_LINK, IDC_RUN_TIME_MONITOR, IDC_STANDBY_DISPLAY})
            if (auto* c = GetDlgItemAs<COwnComboBox>(int(id))) c->SetItemHeights(field, item);
        plain->clear();
        // Code 0 is automatic and code 1 user-defined; ApplyRules and OnPropTravelChanged read
        // index 1 as user-defined.
        plat::AddCodeItem(plain, plat::LoadResString(IDS_AUTO), 0);
        plat::AddCodeItem(plain, plat::LoadResString(IDS_USER_DEFINED), 1);
    }
    if (auto* c = Combo(IDC_LANGUAGE)) {
        c->ResetItems();
        // This first fill depends on the firmware only; FillLanguages refills the list on every
        // load.
        for (int code : sonstiges::InitialLanguageCodes(StoredFirmwareNumber())) AddLanguage(c, code);
        plat::SelectItemCode(c, ps.byLcdLanguage);
    }
    // The range is set to the wider bound when a rule has one; OnDeltaPos itself clamps to
    // RunUpMax for such a rule.
    for (const sonstiges::SpinRule& r : sonstiges::SpinRules()) {
        if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(r.spinId))) {
            spin->SetBase(10);
            // A single accel entry of increment 1: each notification moves one step.
            spin->SetAccel({{10000, 1}});
            spin->SetRange32(r.lo, r.hiModulating ? r.hiModulating : r.hi);
        }
    }
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_CUSTOMER_VARIANT_SPIN)) {
        spin->SetBase(10);
        spin->SetAccel({{10000, 1}});
        // The customer variant takes 0 to 127, matching its byte member.
        spin->SetRange32(0, 127);
    }
    // Item i gets code i, and the list is then set to the code given; -1 selects no code.
    const auto fill = [this](unsigned id, std::span<const unsigned> ids, int selected) {
        if (auto* c = Combo(id)) {
            c->ResetItems();
            for (size_t i = 0; i < ids.size(); ++i) c->AddKeyedString(ids[i], unsigned(i));
            plat::SelectItemCode(c, selected);
        }
    };
    fill(IDC_REMOTE_MODE, kRemoteModeIds, ps.byRemoteUnitMode);
    fill(IDC_REMOTE_BAUD, kBaudIds, ps.byRemoteUnitBaud);
    // Index 0 means no and index 1 yes, so remote active code 1 is "on" for ApplyRemoteEnabling.
    const unsigned yesNo[] = {IDS_NO, IDS_YES};
    fill(IDC_REMOTE_ACTIVE, yesNo, ps.byRemoteUnit);
    fill(IDC_END_POS_SPEED, kSpeedModeIds, ps.byEndPosSpeedMode);
    fill(IDC_FLANGE_TYPE, kFlangeTypeIds, ps.byFlangeType);
    const unsigned onOff[] = {IDS_NOT_ACTIVE, IDS_ACTIVE};
    // Web server and FTP start without a selection; the load's exchange picks them from
    // m.webServer and m.ftp.
    fill(IDC_WEB_SERVER, onOff, -1);
    fill(IDC_FTP, onOff, -1);
    return CParDialog::OnInitDialog();
}

void CPageSonstiges::DoDataExchange(plat::DataExchange& dx) {
    // Binds the caption statics to m_ctlCaptions in kCaptions order.
    for (size_t i = 0; i < std::size(kCaptions); ++i) plat::DDX_Control(dx, int(kCaptions[i]), m_ctlCaptions[i]);
    // A refused entry is reported, then kept inside its range; it never reaches the set as typed.
    for (unsigned id : {IDC_BRAKE_FORCE, IDC_RUN_UP, IDC_DEAD_BAND_MIN, IDC_DEAD_BAND_MAX}) ExchangeNumber(dx, id);
    // Checked only while storing, after both limits are read and before the later fields, so a
    // refused pair stops the exchange there.
    if (m_bStoring) RefuseCrossedDeadBand(dx);
    ExchangeNumber(dx, IDC_MAINS_DELAY);
    plat::DDX_Byte(dx, IDC_CUSTOMER_VARIANT, m.customerVariant);
    for (unsigned id : {IDC_USER_CLOSE, IDC_USER_OPEN}) ExchangeNumber(dx, id);
    // Detected run times are shown in tenths with one decimal and no range check.
    plat::DDX_Scaled(dx, IDC_DET_OPEN, m.detOpen, 10.0, 1);
    plat::DDX_Scaled(dx, IDC_DET_CLOSE, m.detClose, 10.0, 1);
    plat::DDX_CodeList(dx, IDC_PROP_TRAVEL, m.propTravel);
    // The names go to DDX_Clamped with the value, one per customer parameter field.
    static const char* const kParamNames[] = {"IDC_PAGE_SO_KUNDENVAR_PAR1", "IDC_PAGE_SO_KUNDENVAR_PAR2",
                                              "IDC_PAGE_SO_KUNDENVAR_PAR3", "IDC_PAGE_SO_KUNDENVAR_PAR4"};
    for (size_t i = 0; i < 4; ++i)
        plat::DDX_Clamped(dx, int(kCustomerParams[i]), kParamNames[i], m.customerParam[i], 0, 65534);
    ExchangeNumber(dx, IDC_ACCEPTANCE);
    // Standby time is kept to 0 to 1000.
    plat::DDX_Clamped(dx, IDC_STANDBY_TIME, "IDC_PAGE_SO_STB_TIME", m.standbyTime, 0, 1000);
    plat::DDX_Byte(dx, IDC_LOGIN_FAILURES, m.loginFailures);
    plat::DDX_Check(dx, IDC_LC_FILTER, m.lcFilter);
    // Lists: a placeholder carries no code and leaves its member alone.
    plat::DDX_CodeList(dx, IDC_LANGUAGE, m.language);
    plat::DDX_CodeList(dx, IDC_ORIENTATION, m.orientation);
    plat::DDX_CodeList(dx, IDC_STANDBY_DISPLAY, m.standbyDisplay);
    plat::DDX_CodeList(dx, IDC_SELF_HOLD, m.selfHold);
    plat::DDX_CodeList(dx, IDC_LIMIT_DC_LINK, m.limitDcLink);
    plat::DDX_CodeList(dx, IDC_RUN_TIME_MONITOR, m.runTimeMonitor);
    plat::DDX_CodeList(dx, IDC_WEB_SERVER, m.webServer);
    plat::DDX_CodeList(dx, IDC_FTP, m.ftp);
    plat::DDX_CodeList(dx, IDC_END_POS_SPEED, m.endPosSpeed);
    plat::DDX_CodeList(dx, IDC_FLANGE_CONNECTION, m.flangeConnection);
    plat::DDX_CodeList(dx, IDC_FLANGE_TYPE, m.flangeType);
    plat::DDX_CodeList(dx, IDC_REMOTE_MODE, m.remoteMode);
    plat::DDX_CodeList(dx, IDC_REMOTE_BAUD, m.remoteBaud);
    plat::DDX_CodeList(dx, IDC_REMOTE_ACTIVE, m.remoteActive);
}

void CPageSonstiges::ExchangeNumber(plat::DataExchange& dx, unsigned editId) {
    // The one place for each number field's scale, decimals and range, so the full exchange and
    // the single-field handlers agree.
    switch (editId) {
        case IDC_BRAKE_FORCE:
            plat::DDX_Clamped(dx, IDC_BRAKE_FORCE, "IDC_PAGE_SO_BREMSKRAFT", m.brakeForce, 0, 250);
            break;
        case IDC_RUN_UP:
            // Run-up has no name and an upper bound from the variant: 0.1 to 2.0 on a modulating
            // one, that is member 1 to 20.
            plat::DDX_Scaled(dx, IDC_RUN_UP, nullptr, m.runUp, 10.0, 1, 0.1, RunUpMax() / 10.0);
            break;
        case IDC_DEAD_BAND_MIN:
            // Member in hundredths: 150 shows as 1.50; the range 0.2 to 5.0 means member 20 to
            // 500.
            plat::DDX_Scaled(dx, IDC_DEAD_BAND_MIN, "IDC_PAGE_SO_AGRENZE_MIN", m.deadBandMin, 100.0, 2, 0.2, 5.0);
            break;
        case IDC_DEAD_BAND_MAX:
            plat::DDX_Scaled(dx, IDC_DEAD_BAND_MAX, "IDC_PAGE_SO_AGRENZE_MAX", m.deadBandMax, 100.0, 2, 0.2, 5.0);
            break;
        case IDC_MAINS_DELAY:
            // Member in tenths from 0 to 250, which fits the byte member.
            plat::DDX_Scaled(dx, IDC_MAINS_DELAY, "IDC_PAGE_SO_FEHLERNETZSP_VZEIT", m.mainsDelay, 10.0, 1, 0.0, 25.0);
            break;
        case IDC_USER_CLOSE:
            // Member in tenths from 50 to 32760, inside the 16-bit word member.
            plat::DDX_Scaled(dx, IDC_USER_CLOSE, "IDC_PAGE_SO_LAUFZEIT_ZU", m.userClose, 10.0, 1, 5.0, 3276.0);
            break;
        case IDC_USER_OPEN:
            plat::DDX_Scaled(dx, IDC_USER_OPEN, "IDC_PAGE_SO_LAUFZEIT_AUF", m.userOpen, 10.0, 1, 5.0, 3276.0);
            break;
        case IDC_ACCEPTANCE:
            // The upper bound 25.5 gives member 255, the largest a byte can hold.
            plat::DDX_Scaled(dx, IDC_ACCEPTANCE, "IDC_PAGE_SO_AZEIT_SIGNALMELDUNG", m.acceptance, 10.0, 1, 0.0, 25.5);
            break;
        default:
            break;
    }
}

void CPageSonstiges::DoUpdatePage(int bLoad) {
    // Without a window there are no controls to fill or read.
    if (!IsWindow()) return;
    // The variant is read again on each update, so a changed variant takes effect at the next load
    // or store.
    m_bEditable = g_VariantFlags.bAdvancedVariant != 0;
    if (bLoad) {
        Load();
        // The lists are filled before the members are shown, so each code list finds its code.
        UpdateData(false);
        // After the exchange, since single-text lists carry no code it could select.
        SelectFixedItems();
    } else {
        StoreAndRemember();
    }
    // Rules and remote enabling run after both load and store, from the values just shown or
    // stored.
    ApplyRules();
    ApplyRemoteEnabling();
}

void CPageSonstiges::ApplyRules() {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    Ctx c{};
    c.fw = StoredFirmwareNumber();
    c.editable = m_bEditable;
    // The firmware threshold here matches OnCustomerVariantChanged's 258000001.
    c.customerVariant = c.fw > 258000000 && ps.byCustomerVariant > 0;
    c.flange = c.fw >= 311000000 && m_bEditable && ps.byFlangeConnection != 0;
    c.remoteGroup = sonstiges::RemoteUnitGroupShown(m_bEditable, vf.bModbus != 0, vf.bModbusTwoChannel != 0, c.fw,
                                                    ps.szOrderNumber[13]);
    c.propTravel = sonstiges::ProportionalTravelOffered(c.fw, ps.byControlMode, ps.byAltControlMode);
    auto* prop = GetDlgItemAs<QComboBox>(IDC_PROP_TRAVEL);
    c.userDefined = prop && prop->currentIndex() == 1;
    // The Profinet group counts as present from either source.
    c.profinet = vf.bProfinet || ps.byProfinetPresent;
    // IDC_FLANGE_TYPE has both a show and an enable rule, and both follow the flange flag.
    ApplyControlRules(*this, std::span<const ControlRule<Ctx>>(kFieldRules), c);
    // What only the editable variant stores takes no typing in the other: a typed value would
    // be shown and never taken.
    for (unsigned id :
         {IDC_RUN_UP, IDC_BRAKE_FORCE, IDC_DEAD_BAND_MIN, IDC_DEAD_BAND_MAX, IDC_USER_CLOSE, IDC_USER_OPEN})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) e->setReadOnly(!m_bEditable);
}

void CPageSonstiges::ApplyRemoteEnabling() {
    // False when the list is missing or has another index selected.
    const auto item1 = [this](unsigned id) {
        auto* c = GetDlgItemAs<QComboBox>(int(id));
        return c && c->currentIndex() == 1;
    };
    // Example: remote active at index 1 disables mode and baud; mode at index 1 disables the
    // active list.
    const bool unitOn = item1(IDC_REMOTE_ACTIVE);
    EnableDlgItem(IDC_REMOTE_ACTIVE, !item1(IDC_REMOTE_MODE));
    EnableDlgItem(IDC_REMOTE_MODE, !unitOn);
    EnableDlgItem(IDC_REMOTE_BAUD, !unitOn);
}

CPageSonstiges::Members CPageSonstiges::MembersFromSet() const {
    const ParameterSet& ps = g_ParameterSet;
    const int64_t fw = StoredFirmwareNumber();
    Members v;
    // Each member takes the raw set value; scaling lives in the exchange only.
    v.brakeForce = ps.byDcBrake;
    v.runUp = ps.byRampTime;
    v.deadBandMin = ps.wPosDeadbandMin;
    v.deadBandMax = ps.wPosDeadbandMax;
    v.mainsDelay = ps.byPowerSupplyErrDelay;
    v.customerVariant = ps.byCustomerVariant;
    std::copy(std::begin(ps.wCustomerParam), std::end(ps.wCustomerParam), v.customerParam);
    v.detClose = ps.wPropTimeDetClose;
    v.detOpen = ps.wPropTimeDetOpen;
    // The shown run time comes from the stored user time and the detected time, via
    // ShownUserRunTime.
    v.userClose = sonstiges::ShownUserRunTime(ps.wOfs611[2], ps.wPropTimeDetClose);
    v.userOpen = sonstiges::ShownUserRunTime(ps.wOfs611[3], ps.wPropTimeDetOpen);
    // A set bOfs611Unset means automatic (code 0), otherwise user-defined (code 1).
    v.propTravel = ps.bOfs611Unset ? 0 : 1;
    v.acceptance = ps.byDcsAcceptTime;
    v.standbyTime = ps.wStandbyTime;
    v.loginFailures = ps.byLoginFailures;
    v.lcFilter = ps.nLcFilter != 0;
    v.language = ps.byLcdLanguage;
    // A code the orientation list cannot show is shown as "0°" and kept unless the user picks.
    const uint8_t o = ps.byDisplayOrientation;
    // Example: a stored 1 below kQuarterTurnsFirmware is shown as 0. m_loaded then also holds 0,
    // so Store writes nothing and the stored 1 stays.
    v.orientation = (o == 0 || o == 2 || ((o == 1 || o == 3) && fw >= kQuarterTurnsFirmware)) ? o : 0;
    v.standbyDisplay = ps.byStandbyDisplay;
    v.selfHold = ps.bySelfHold != 0;
    // Below firmware 305000001 both switches read as 0, which is the "on" code of their lists (a
    // set bit means off).
    v.limitDcLink = fw > 305000000 && ((ps.wMonitorFlags >> kBitLimitDcLink) & 1);
    v.runTimeMonitor = fw > 305000000 && ((ps.wMonitorFlags >> kBitRunTimeMonitor) & 1);
    const bool profinetSwitches = m_bEditable && fw > 316000000;
    // -1 when the switches are not offered; Store skips negative values.
    v.webServer = profinetSwitches ? (ps.wProfinetFlags >> kBitWebServer) & 1 : -1;
    v.ftp = profinetSwitches ? (ps.wProfinetFlags >> kBitFtp) & 1 : -1;
    v.endPosSpeed = ps.byEndPosSpeedMode;
    v.flangeConnection = ps.byFlangeConnection;
    v.flangeType = ps.byFlangeType;
    v.remoteMode = ps.byRemoteUnitMode;
    v.remoteBaud = ps.byRemoteUnitBaud;
    v.remoteActive = ps.byRemoteUnit;
    return v;
}

void CPageSonstiges::Load() {
    // m is replaced whole, dropping anything typed since the last store.
    m = MembersFromSet();
    FillLists();
    // The reference is taken from m before anything is typed.
    m_loaded = m;
    // The spins follow m, so they show the loaded values.
    SetSpinPositions();
}

void CPageSonstiges::FillLists() {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    const int64_t fw = StoredFirmwareNumber();
    FillLanguages();
    if (auto* c = Combo(IDC_ORIENTATION)) {
        if (m_bEditable) {
            c->ResetItems();
            // The order is 0°, 90° right (code 3), 180° (code 2), 90° left (code 1); codes, not
            // positions, are stored.
            const bool quarter = fw >= kQuarterTurnsFirmware;
            c->AddKeyedString(IDS_0_DEG, 0);
            if (quarter) c->AddKeyedString(IDS_90_RIGHT, 3);
            c->AddKeyedString(IDS_180_DEG, 2);
            if (quarter) c->AddKeyedString(IDS_90_LEFT, 1);
        } else {
            // One item without a code: the exchange leaves m.orientation alone, so Store writes
            // nothing for it.
            FillSingleText(c, IDS_0_DEG);
        }
    }
    if (auto* c = Combo(IDC_STANDBY_DISPLAY)) {
        if (m_bEditable) {
            c->ResetItems();
            // Four items up to firmware 310000000, five above.
            for (unsigned i = 0; i < (fw > 310000000 ? 5u : 4u); ++i) c->AddKeyedString(kStandbyIds[i], i);
        } else {
            FillSingleText(c, IDS_NOT_PRESENT);
        }
    }
    if (auto* c = Combo(IDC_SELF_HOLD)) {
        // Selectable only above firmware 312000000 on the editable variant; otherwise a fixed
        // "active" text.
        if (fw > 312000000 && m_bEditable) {
            c->ResetItems();
            c->AddKeyedString(IDS_NOT_ACTIVE, 0);
            c->AddKeyedString(IDS_ACTIVE, 1);
        } else {
            FillSingleText(c, IDS_ACTIVE);
        }
    }
    for (unsigned id : {IDC_LIMIT_DC_LINK, IDC_RUN_TIME_MONITOR}) {
        if (auto* c = Combo(id)) {
            if (fw > 305000000) {
                c->ResetItems();
                // Code 0 is on and 1 off, matching the set bits where a set bit switches the
                // function off.
                c->AddKeyedString(IDS_ON, 0);
                c->AddKeyedString(IDS_OFF, 1);
            } else {
                FillSingleText(c, IDS_ON);
            }
        }
    }
    // Bluetooth and USB are shown only; the actuator's switches decide on newer firmware.
    const bool newGeneration = ps.bNewGeneration != 0;
    // Above firmware 303160321 bit 0 of byConnectivityBt decides; below it, the module flag or the
    // new generation.
    const bool bluetooth = fw > 303160321 ? (ps.byConnectivityBt & 1) != 0 : (vf.bBluetoothModule || newGeneration);
    // Above firmware 313000000 USB counts as on while bit 1 is clear; below it, only the new
    // generation.
    const bool usb = fw > 313000000 ? (ps.byConnectivityBt & 2) == 0 : newGeneration;
    for (const auto& [id, on] : {std::pair{IDC_BLUETOOTH, bluetooth}, std::pair{IDC_USB, usb}}) {
        if (auto* c = Combo(id)) {
            c->ResetItems();
            c->AddResString(IDS_NOT_ACTIVE);
            if (m_bEditable) c->AddResString(IDS_ACTIVE);
            // Selected by index, not code: these lists are never exchanged, and the non-editable
            // variant has only "not active".
            c->SetCurSel(m_bEditable && on ? 1 : 0);
        }
    }
    if (auto* c = Combo(IDC_FLANGE_CONNECTION)) {
        if (m_bEditable) {
            c->ResetItems();
            // The third input only with the analog extension.
            for (unsigned i = 0; i < (vf.bAnalogExtension ? 3u : 2u); ++i) c->AddKeyedString(kFlangeInputIds[i], i);
        } else {
            FillSingleText(c, IDS_NOT_PRESENT);
        }
    }
}

void CPageSonstiges::FillLanguages() {
    auto* c = Combo(IDC_LANGUAGE);
    if (!c) return;
    c->ResetItems();
    // The non-editable variant shows one uncoded item, which leaves m.language alone.
    if (!m_bEditable) {
        c->AddResString(IDS_NOT_PRESENT);
        return;
    }
    // The codes depend on firmware, generation and the global service mode.
    for (int code :
         sonstiges::LanguageCodes(StoredFirmwareNumber(), g_ParameterSet.bNewGeneration != 0, g_bServiceMode != 0))
        AddLanguage(c, code);
}

void CPageSonstiges::SelectFixedItems() {
    // The exchange selects by code; a list of one item without a code shows that item.
    for (auto* c : TemplateRoot()->findChildren<COwnComboBox*>())
        if (c->GetCount() == 1 && !plat::ItemCode(c, 0)) c->SetCurSel(0);
}

int CPageSonstiges::SpinMemberValue(unsigned spinId) const {
    // Member values in member units; an unknown spin gives 0.
    switch (spinId) {
        case IDC_BRAKE_FORCE_SPIN:
            return m.brakeForce;
        case IDC_RUN_UP_SPIN:
            return m.runUp;
        case IDC_DEAD_BAND_MIN_SPIN:
            return m.deadBandMin;
        case IDC_DEAD_BAND_MAX_SPIN:
            return m.deadBandMax;
        case IDC_MAINS_DELAY_SPIN:
            return m.mainsDelay;
        case IDC_USER_CLOSE_SPIN:
            return m.userClose;
        case IDC_USER_OPEN_SPIN:
            return m.userOpen;
        case IDC_ACCEPTANCE_SPIN:
            return m.acceptance;
        default:
            return 0;
    }
}

void CPageSonstiges::SetSpinPosition(const sonstiges::SpinRule& r) {
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(r.spinId)))
        spin->SetPos32(SpinMemberValue(r.spinId) / r.memberPerStep);
}

void CPageSonstiges::SetSpinPositions() {
    for (const sonstiges::SpinRule& r : sonstiges::SpinRules()) SetSpinPosition(r);
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_CUSTOMER_VARIANT_SPIN)) spin->SetPos32(m.customerVariant);
}

void CPageSonstiges::Store() {
    // The members go back whether or not every field passed; a refused value is already
    // clamped into its range by the exchange. Only what differs from the load is written.
    m_bStoring = true;
    UpdateData(true);
    m_bStoring = false;
    ParameterSet& ps = g_ParameterSet;
    const int64_t fw = StoredFirmwareNumber();
    const Members& l = m_loaded;
    // Writing only changes keeps values that the list handlers put into the set since the load.
    if (m.customerVariant != l.customerVariant) ps.byCustomerVariant = m.customerVariant;
    for (size_t i = 0; i < 4; ++i)
        if (m.customerParam[i] != l.customerParam[i]) ps.wCustomerParam[i] = m.customerParam[i];
    if (m.mainsDelay != l.mainsDelay) ps.byPowerSupplyErrDelay = m.mainsDelay;
    if (m.lcFilter != l.lcFilter) ps.nLcFilter = m.lcFilter ? 1 : 0;
    if (m.orientation != l.orientation) ps.byDisplayOrientation = uint8_t(m.orientation);
    if (m.language != l.language) ps.byLcdLanguage = uint8_t(m.language);
    if (m.endPosSpeed != l.endPosSpeed) ps.byEndPosSpeedMode = uint8_t(m.endPosSpeed);
    if (m.acceptance != l.acceptance) ps.byDcsAcceptTime = m.acceptance;
    if (m.flangeConnection != l.flangeConnection) ps.byFlangeConnection = uint8_t(m.flangeConnection);
    if (m.flangeType != l.flangeType) ps.byFlangeType = uint8_t(m.flangeType);
    if (m.limitDcLink != l.limitDcLink) plat::SetFlagBit(ps.wMonitorFlags, kBitLimitDcLink, m.limitDcLink != 0);
    if (m.runTimeMonitor != l.runTimeMonitor)
        plat::SetFlagBit(ps.wMonitorFlags, kBitRunTimeMonitor, m.runTimeMonitor != 0);
    if (m.remoteActive != l.remoteActive) ps.byRemoteUnit = uint8_t(m.remoteActive);
    if (m.remoteMode != l.remoteMode) ps.byRemoteUnitMode = uint8_t(m.remoteMode);
    if (m.remoteBaud != l.remoteBaud) ps.byRemoteUnitBaud = uint8_t(m.remoteBaud);
    if (m.selfHold != l.selfHold) ps.bySelfHold = m.selfHold ? 1 : 0;
    if (m.standbyTime != l.standbyTime) ps.wStandbyTime = m.standbyTime;
    // What follows is written only by the editable variant, whose fields alone take typing.
    if (!m_bEditable) return;
    if (m.runUp != l.runUp) ps.byRampTime = m.runUp;
    if (m.brakeForce != l.brakeForce) ps.byDcBrake = uint8_t(m.brakeForce);
    // A changed limit is kept in tenths of a percent; the pair only while max >= min (a pair out
    // of order the exchange has refused already).
    const sonstiges::DeadBandStore deadBand = sonstiges::DeadBandToStore(
        m.deadBandMin, m.deadBandMax, l.deadBandMin, l.deadBandMax, ps.wPosDeadbandMin, ps.wPosDeadbandMax);
    if (deadBand.taken) {
        // Both set and member take the pair, so the next comparison starts from what was kept.
        ps.wPosDeadbandMin = m.deadBandMin = deadBand.lo;
        ps.wPosDeadbandMax = m.deadBandMax = deadBand.hi;
        // A limit typed in hundredths is shown as it was kept.
        ShowDeadBand();
    }
    if (m.propTravel != l.propTravel) {
        ps.bOfs611Unset = m.propTravel == 0 ? 1 : 0;
        // Run times below 50 read back as "automatic": user-defined takes the times shown.
        if (m.propTravel == 1 && ps.wOfs611[2] < 50 && ps.wOfs611[3] < 50) {
            ps.wOfs611[2] = m.userClose;
            ps.wOfs611[3] = m.userOpen;
        }
    }
    // These run after the copy above, so a typed time wins over the shown one.
    if (m.userClose != l.userClose) ps.wOfs611[2] = m.userClose;
    if (m.userOpen != l.userOpen) ps.wOfs611[3] = m.userOpen;
    // Login failures are kept only above firmware 314000000.
    if (fw > 314000000 && m.loginFailures != l.loginFailures) ps.byLoginFailures = m.loginFailures;
    if (fw > 316000000) {
        // A -1 member means the switch was not offered and is never written.
        if (m.webServer != l.webServer && m.webServer >= 0)
            plat::SetFlagBit(ps.wProfinetFlags, kBitWebServer, m.webServer == 1);
        if (m.ftp != l.ftp && m.ftp >= 0) plat::SetFlagBit(ps.wProfinetFlags, kBitFtp, m.ftp == 1);
    }
    if (m.standbyDisplay != l.standbyDisplay) ps.byStandbyDisplay = uint8_t(m.standbyDisplay);
}

void CPageSonstiges::RefuseCrossedDeadBand(plat::DataExchange& dx) {
    // Not for the non-editable variant, nor when the exchange skips values.
    if (!m_bEditable || dx.SkipsValues()) return;
    const ParameterSet& ps = g_ParameterSet;
    const sonstiges::DeadBandStore d =
        sonstiges::DeadBandToStore(m.deadBandMin, m.deadBandMax, m_loaded.deadBandMin, m_loaded.deadBandMax,
                                   ps.wPosDeadbandMin, ps.wPosDeadbandMax);
    // Only a changed pair that DeadBandToStore did not take is refused.
    if (!d.changed || d.taken) return;
    // Named as the range message names them: the first limit typed, then the pair as the store
    // compared it.
    const bool minTyped = m.deadBandMin != m_loaded.deadBandMin;
    const QString minName = QStringLiteral("IDC_PAGE_SO_AGRENZE_MIN"),
                  maxName = QStringLiteral("IDC_PAGE_SO_AGRENZE_MAX");
    // Hundredths as a short decimal: 150 shows as 1.5.
    const auto shown = [](uint16_t v) { return QString::asprintf("%g", v / 100.0); };
    plat::ShowPairError(plat::IDS_ORDER_NOT_ABOVE,
                        {minTyped ? minName : maxName, shown(minTyped ? m.deadBandMin : m.deadBandMax)},
                        {minName, shown(d.lo)}, {maxName, shown(d.hi)});
    // The typed limit's field is marked before the exchange is refused.
    dx.PrepareCtrl(minTyped ? IDC_DEAD_BAND_MIN : IDC_DEAD_BAND_MAX);
    dx.Refuse();
    // The pair stays as the set holds it, and the page shows and holds that from now on.
    m.deadBandMin = m_loaded.deadBandMin = ps.wPosDeadbandMin;
    m.deadBandMax = m_loaded.deadBandMax = ps.wPosDeadbandMax;
    ShowDeadBand();
}

void CPageSonstiges::ShowDeadBand() {
    // A showing exchange (false): members to controls.
    plat::DataExchange show(this, false);
    // A failure while showing is ignored; the spins are still set below.
    try {
        plat::DDX_Scaled(show, IDC_DEAD_BAND_MIN, m.deadBandMin, 100.0, 2);
        plat::DDX_Scaled(show, IDC_DEAD_BAND_MAX, m.deadBandMax, 100.0, 2);
    } catch (const plat::DataExchangeFailure&) {
    }
    for (const auto& [id, value] :
         {std::pair{IDC_DEAD_BAND_MIN_SPIN, m.deadBandMin}, {IDC_DEAD_BAND_MAX_SPIN, m.deadBandMax}})
        if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(id))) spin->SetPos32(value / 10);
}

void CPageSonstiges::StoreAndRemember() {
    // Store may clamp or reset members before the reference is retaken.
    Store();
    // What the set holds now is the new reference: a second store writes only later changes,
    // and a list choice that was not taken (a placeholder) is tried again.
    m_loaded = MembersFromSet();
}

// ---- handlers ----

bool CPageSonstiges::OnDeltaPos(unsigned spinId, plat::NMUPDOWN& nm) {
    // Steps of an unknown spin, or of one the firmware or variant does not allow, are refused
    // without change.
    const sonstiges::SpinRule* rule = sonstiges::FindSpinRule(spinId);
    if (!rule || !sonstiges::SpinAllowed(spinId, StoredFirmwareNumber(), m_bEditable)) return true;
    int* intMember = nullptr;
    uint8_t* byteMember = nullptr;
    uint16_t* wordMember = nullptr;
    switch (spinId) {
        case IDC_BRAKE_FORCE_SPIN:
            intMember = &m.brakeForce;
            break;
        case IDC_RUN_UP_SPIN:
            byteMember = &m.runUp;
            break;
        case IDC_DEAD_BAND_MIN_SPIN:
            wordMember = &m.deadBandMin;
            break;
        case IDC_DEAD_BAND_MAX_SPIN:
            wordMember = &m.deadBandMax;
            break;
        case IDC_MAINS_DELAY_SPIN:
            byteMember = &m.mainsDelay;
            break;
        case IDC_USER_CLOSE_SPIN:
            wordMember = &m.userClose;
            break;
        case IDC_USER_OPEN_SPIN:
            wordMember = &m.userOpen;
            break;
        case IDC_ACCEPTANCE_SPIN:
            byteMember = &m.acceptance;
            break;
        default:
            return true;
    }
    // The spin's own field alone: the page's other fields keep what was typed into them (a text
    // that is no number among them included) for their own handlers and the store.
    const unsigned editId = rule->editId;
    const auto exchange = [this, editId](plat::DataExchange& dx) { ExchangeNumber(dx, editId); };
    int pos = nm.iPos;
    // A field that reads as a number gives the start position; otherwise the spin's own position
    // is used.
    if (ExchangeOne(exchange)) pos = (intMember ? *intMember : byteMember ? *byteMember : *wordMember) / rule->memberPerStep;
    const int hi = rule->hiModulating ? RunUpMax() : rule->hi;
    // Example: with 10 member units a step, member 155 and delta +1, pos goes 15 to 16 and the
    // member becomes 160.
    pos = std::clamp(pos + nm.iDelta, rule->lo, hi);
    const int value = pos * rule->memberPerStep;
    if (intMember) *intMember = value;
    if (byteMember) *byteMember = uint8_t(value);
    if (wordMember) *wordMember = uint16_t(value);
    // The new member is shown in the field alone.
    ExchangeOne(exchange, false);
    // The spin takes the clamped position, not its own step.
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(spinId))) s->SetPos32(pos);
    return true;
}

// A leave handler takes and shows its own field alone: the page's other fields, typed into and
// not left yet, keep their text (a text that is no number among them, which would stop a whole
// exchange before the fields after it, included) for their own handlers and the store.
void CPageSonstiges::OnKillFocus(unsigned editId) {
    const auto exchange = [this, editId](plat::DataExchange& dx) { ExchangeNumber(dx, editId); };
    // The exchange reports a refused value and keeps the member inside its range already.
    ExchangeOne(exchange);
    // The run-up member is kept to 1 to RunUpMax, that is 0.1 to 1.0 or 2.0 as shown.
    if (editId == IDC_RUN_UP) m.runUp = uint8_t(std::clamp<int>(m.runUp, 1, RunUpMax()));
    // Its own spin only: a spin with a buddy (the customer variant's) writes its position into
    // its field, over what was typed there.
    for (const sonstiges::SpinRule& r : sonstiges::SpinRules())
        if (r.editId == editId) SetSpinPosition(r);
    // The field shows the member as kept, after any clamping.
    ExchangeOne(exchange, false);
}

void CPageSonstiges::OnCustomerVariantChanged() {
    bool ok = false;
    // The typed text decides, so the parameters follow typing before any store.
    const int typed = GetDlgItemText(IDC_CUSTOMER_VARIANT).trimmed().toInt(&ok);
    // 258000001 is the same bound as the Ctx's fw > 258000000.
    const bool on = StoredFirmwareNumber() >= 258000001 && ok && typed > 0;
    for (unsigned id : kCustomerParams) EnableDlgItem(int(id), on);
}

void CPageSonstiges::OnPropTravelChanged() {
    // The whole exchange runs here, so every field's value is taken into m.
    UpdateData(true);
    // The set is written at once, not left to Store.
    g_ParameterSet.bOfs611Unset = m.propTravel == 0 ? 1 : 0;
    const bool user = m.propTravel == 1;
    for (unsigned id : {IDC_USER_CLOSE, IDC_USER_OPEN, IDC_USER_CLOSE_SPIN, IDC_USER_OPEN_SPIN})
        EnableDlgItem(int(id), user);
}

void CPageSonstiges::OnRemoteActiveChanged() {
    // No code, or no selection, leaves member and set as they were.
    if (auto code = plat::SelectedItemCode(Combo(IDC_REMOTE_ACTIVE))) {
        m.remoteActive = int(*code);
        // Written straight into the set; Store then sees no difference for it against m_loaded
        // unless m changed again.
        g_ParameterSet.byRemoteUnit = uint8_t(*code);
    }
    ApplyRemoteEnabling();
}

void CPageSonstiges::OnRemoteModeChanged() {
    if (auto code = plat::SelectedItemCode(Combo(IDC_REMOTE_MODE))) {
        m.remoteMode = int(*code);
        g_ParameterSet.byRemoteUnitMode = uint8_t(*code);
    }
    ApplyRemoteEnabling();
}

// Baud changes no enabling, unlike active and mode.
void CPageSonstiges::OnRemoteBaudChanged() {
    if (auto code = plat::SelectedItemCode(Combo(IDC_REMOTE_BAUD))) {
        m.remoteBaud = int(*code);
        g_ParameterSet.byRemoteUnitBaud = uint8_t(*code);
    }
}

void CPageSonstiges::OnFlangeConnectionChanged() {
    const auto code = plat::SelectedItemCode(Combo(IDC_FLANGE_CONNECTION));
    if (!code) return;
    m.flangeConnection = int(*code);
    g_ParameterSet.byFlangeConnection = uint8_t(*code);
    // The other fields keep what the user has typed: nothing is exchanged here.
    const bool type = *code != 0 && StoredFirmwareNumber() > 310999999;
    for (unsigned id : {IDC_FLANGE_TYPE_CAPTION, IDC_FLANGE_TYPE})
        if (QWidget* w = GetDlgItemTracked(id, type ? kItemShown : kItemHidden)) w->setVisible(type);
    // Enabled together with its visibility.
    EnableDlgItem(IDC_FLANGE_TYPE, type);
}

CPageSonstiges& PageSonstiges() {
    // QPointer clears itself when the page is deleted, so a new page is made on the next call.
    static QPointer<CPageSonstiges> page;
    if (!page) {
        page = new CPageSonstiges;
        // Made without a parent; CreatePage places its controls under the view.
        page->setParent(nullptr);
    }
    return *page;
}
