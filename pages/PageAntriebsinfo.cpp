#include "pages/PageAntriebsinfo.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "controls/OwnStatic.h"
#include "model/OrderNumber.h"
#include "model/ParameterSet.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/AntriebsinfoText.h"
#include "pages/PageHost.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_AVAILABLE = 10453;
constexpr unsigned IDS_NOT_AVAILABLE = 10454;
constexpr unsigned IDS_STROKE = 10551;
constexpr unsigned IDS_SIGNAL_GEAR = 10211;

// A number as the classic wide-text conversion reads it: leading blanks, an optional sign,
// then digits up to the first other character; no digits give 0, overflow saturates.
int32_t TextToLong(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > int64_t(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// True when the whole text, blanks aside, is a whole number the conversion above takes as it is.
bool IsWholeNumber(const QString& text) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    c.toInt(text.trimmed(), &ok);
    return ok;
}

void SetReadOnly(QWidget* control, bool readOnly) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setReadOnly(readOnly);
}

}  // namespace

CPageAntriebsinfo::CPageAntriebsinfo()
    : CParDialog(kTemplateId), m_strTag(kActuatorTagLength, u'0'), m_strFirmware(9, u'0') {}

CPageAntriebsinfo::~CPageAntriebsinfo() = default;

bool CPageAntriebsinfo::Create(QWidget* parent) {
    m_strMotorWarranty = plat::LoadResString(IDS_AVAILABLE);
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageAntriebsinfo::CreatePage(QWidget* view, CParDoc* doc) {
    (void)doc;  // this page reads the stored set only
    return Create(view);
}

bool CPageAntriebsinfo::OnInitDialog() {
    if (QWidget* tag = GetDlgItem(IDC_TAG)) tag->installEventFilter(this);
    // The loader's word for the page is kept in a field nobody sees.
    if (QWidget* hidden = GetDlgItem(IDC_CHECKSUM_DIFFERENCE)) hidden->hide();
    return CParDialog::OnInitDialog();
}

bool CPageAntriebsinfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(IDC_TAG)) OnKillFocusTag();
    return CParDialog::eventFilter(watched, event);
}

void CPageAntriebsinfo::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_PROJECT_CAPTION, m_ctlProjectCaption);
    plat::DDX_Control(dx, IDC_GROUP_GENERAL, m_ctlGroupGeneral);
    plat::DDX_Control(dx, IDC_GROUP_CREATION, m_ctlGroupCreation);
    plat::DDX_Text(dx, IDC_TAG, m_strTag);
    plat::DDV_MaxChars(dx, m_strTag, kActuatorTagLength);
    plat::DDX_Text(dx, IDC_PROJECT, m_strProject);
    plat::DDV_MaxChars(dx, m_strProject, kProjectMaxChars);
    plat::DDX_Text(dx, IDC_DATE, m_strDate);
    plat::DDX_Text(dx, IDC_TIME, m_strTime);
    plat::DDX_Text(dx, IDC_PROGRAM_VERSION, m_strVersion);
    plat::DDX_Text(dx, IDC_ORDER_NUMBER, m_strOrderNumber);
    plat::DDX_Text(dx, IDC_WORKS_NUMBER, m_strWorksNumber);
    plat::DDX_Text(dx, IDC_FIRST_WORKS_NUMBER, m_strFirstWorksNumber);
    plat::DDX_Text(dx, IDC_CONTROL_TYPE, m_strControlType);
    plat::DDX_Text(dx, IDC_MOTOR_WARRANTY, m_strMotorWarranty);
    plat::DDX_Text(dx, IDC_FIRMWARE, m_strFirmware);
    plat::DDX_Text(dx, IDC_SIGNAL_GEAR, m_strSignalGear);
    plat::DDX_Text(dx, IDC_FIELDBUS, m_strFieldbus);
    plat::DDX_Text(dx, IDC_REMARKS, m_strRemarks);
    plat::DDV_MaxChars(dx, m_strRemarks, kRemarksMaxChars);
    plat::DDX_Text(dx, IDC_CHECKSUM_DIFFERENCE, m_nChecksumDifference);
}

void CPageAntriebsinfo::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    ApplyShowRules();
    if (bLoad)
        LoadFromSet();
    else
        StoreToSet();
}

void CPageAntriebsinfo::ApplyShowRules() {
    const VariantFlags& vf = g_VariantFlags;
    QWidget* value = GetDlgItemTracked(IDC_SIGNAL_GEAR);
    QWidget* caption = GetDlgItemTracked(IDC_SIGNAL_GEAR_CAPTION);
    QWidget* hint = GetDlgItemTracked(IDC_SIGNAL_GEAR_HINT);
    QWidget* unit = GetDlgItemTracked(IDC_SIGNAL_GEAR_UNIT);
    if (vf.bSmallPartTurn || vf.bPartTurnQ) {
        for (QWidget* w : {value, caption, hint, unit})
            if (w) w->hide();
    } else {
        if (value) value->show();
        if (caption) caption->show();
        const bool travel = vf.bNonIntrusiveFitted || vf.bTravelSensingForm3;
        if (travel) {
            SetDlgItemText(IDC_SIGNAL_GEAR_CAPTION, plat::LoadResString(IDS_STROKE));
            SetDlgItemText(IDC_SIGNAL_GEAR_UNIT, StrokeUnitText());
        } else {
            SetDlgItemText(IDC_SIGNAL_GEAR_CAPTION, plat::LoadResString(IDS_SIGNAL_GEAR));
        }
        if (unit) unit->setVisible(travel);
        if (hint) hint->setVisible(!travel);
        SetReadOnly(value, travel);
    }
    // The tag has a field of its own in the navigation pane while the explorer mode is on.
    const PageHost* host = GetPageHost();
    SetReadOnly(GetDlgItemTracked(IDC_TAG), host && host->IsExplorerMode());
    // This page lists no software functions (they have a tab of their own); the group is
    // recorded as hidden so the navigation tree leaves it out.
    if (QWidget* sw = GetDlgItemTracked(IDC_GROUP_SW_FUNCTIONS, kItemHidden)) sw->hide();
}

void CPageAntriebsinfo::LoadFromSet() {
    const ParameterSet& ps = g_ParameterSet;
    m_strWorksNumber = antriebsinfo::WorksNumberText(ps.nWorksNumber);
    m_strFirstWorksNumber = antriebsinfo::WorksNumberText(ps.nFirstWorksNumber);
    m_strFirmware = antriebsinfo::FirmwareText(FixedText(ps.szFirmwareVersion, 9));
    m_strSignalGear = antriebsinfo::SignalGearText();

    const antriebsinfo::FieldbusLine bus = antriebsinfo::FieldbusLineOf();
    QWidget* busCaption = GetDlgItemTracked(IDC_FIELDBUS_CAPTION);
    QWidget* busValue = GetDlgItemTracked(IDC_FIELDBUS);
    if (busCaption) busCaption->setVisible(bus.shown);
    if (busValue) busValue->setVisible(bus.shown);
    if (bus.shown) SetDlgItemText(IDC_FIELDBUS_CAPTION, bus.caption);
    m_strFieldbus = bus.value;

    m_strTag = ActuatorTagText();
    m_strProject = FixedText(ps.szProjectText, std::size(ps.szProjectText) - 1);
    m_strRemarks = FixedText(ps.szRemarks, std::size(ps.szRemarks) - 1);
    m_strOrderNumber = FormatOrderNumber(FixedText(ps.szOrderNumber, 16));
    m_strDate = antriebsinfo::DateText(g_DataSetDate);
    m_strTime = antriebsinfo::TimeText(g_DataSetDate);
    antriebsinfo::VersionText(ps.nDataSetVersion, m_strVersion);
    SetDlgItemText(IDC_ORIGIN, antriebsinfo::OriginText(antriebsinfo::DataOrigin()));
    m_strControlType = antriebsinfo::ControlTypeText();
    m_strMotorWarranty = plat::LoadResString((ps.wStatusBitsB & (1u << 7)) ? IDS_AVAILABLE : IDS_NOT_AVAILABLE);
    m_nChecksumDifference = ps.ChecksumDifference;
    UpdateData(false);
}

void CPageAntriebsinfo::StoreToSet() {
    // The members go back whether or not every field passed its check: a field that failed
    // keeps the value it had.
    // A text or number the user left as loaded keeps the field as it is, bytes after the end
    // marker included: a set from elsewhere must not look modified after a mere tab change.
    UpdateData(true);
    ParameterSet& ps = g_ParameterSet;
    if (m_strRemarks != FixedText(ps.szRemarks, std::size(ps.szRemarks) - 1))
        StoreFixedText(ps.szRemarks, std::size(ps.szRemarks), m_strRemarks);
    if (m_strProject != FixedText(ps.szProjectText, std::size(ps.szProjectText) - 1))
        StoreFixedText(ps.szProjectText, std::size(ps.szProjectText), m_strProject);
    StoreActuatorTag(m_strTag);
    if (!g_VariantFlags.bNonIntrusiveFitted && !g_VariantFlags.bTravelSensingForm3) {
        const QString text = GetDlgItemText(IDC_SIGNAL_GEAR);
        if (text != antriebsinfo::SignalGearText()) {
            ps.nSignalGearSetting = uint32_t(TextToLong(text));
            // The classic conversion takes the leading whole number of any text; a text that is
            // not one is said, and the field shows what was stored.
            if (!IsWholeNumber(text)) {
                plat::MessageBoxRes(plat::IDP_PARSE_INT, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                m_strSignalGear = antriebsinfo::SignalGearText();
                SetDlgItemText(IDC_SIGNAL_GEAR, m_strSignalGear);
                if (auto* edit = GetDlgItemAs<QLineEdit>(IDC_SIGNAL_GEAR)) {
                    edit->setFocus(Qt::OtherFocusReason);
                    edit->selectAll();
                }
            }
        }
    }
}

void CPageAntriebsinfo::OnKillFocusTag() {
    // While a job fills the set the tag of the page must not overwrite what it has read.
    if (!MayStorePages()) return;
    if (UpdateData(true)) {
        StoreActuatorTag(m_strTag);
    } else {
        m_strTag = ActuatorTagText();
        UpdateData(false);
    }
}

CPageAntriebsinfo& PageAntriebsinfo() {
    static QPointer<CPageAntriebsinfo> page;
    if (!page) {
        page = new CPageAntriebsinfo;
        // A program-wide object: it must not belong to whichever window was the main one.
        page->setParent(nullptr);
    }
    return *page;
}
