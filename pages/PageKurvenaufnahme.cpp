/*
 * Shows recorded torque curves in an open and a close graph frame, with three check boxes choosing
 * which curves appear. It passes the record, read, save and open buttons to the host's commands.
 * On a load DoUpdatePage takes the host's font character set, shows the flange flag, writes the
 * members to the boxes and redraws. On a store it reads only the boxes back. DrawCurves also reads
 * the boxes first, so ticking one redraws with the new choice.
 */
#include "pages/PageKurvenaufnahme.h"

#include <QPointer>

#include "controls/GraphFrame.h"
#include "model/Globals.h"
#include "pages/PageHost.h"
#include "pages/PageKurvenaufnahmeRule.h"
#include "pages/PageStringIds.h"
#include "pages/PageTable.h"
#include "platform/Strings.h"
#include "platform/UserInput.h"

CPageKurvenaufnahme::CPageKurvenaufnahme() : CParDialog(kTemplateId) {}

CPageKurvenaufnahme::~CPageKurvenaufnahme() = default;

// All three curves start ticked before the window exists, so the first load shows every curve.
bool CPageKurvenaufnahme::Create(QWidget* parent, CParDoc* doc) {
    m_pDoc = doc;
    m_bCurve1 = m_bCurve2 = m_bCurve3 = 1;
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

// The members are set even without a window, so a page created later still starts with every curve
// shown.
void CPageKurvenaufnahme::ShowAllCurves() {
    m_bCurve1 = m_bCurve2 = m_bCurve3 = 1;
    if (!IsWindow()) return;
    // A new set shows every curve, whatever boxes the user cleared for the old one.
    for (unsigned id : {IDC_CURVE1, IDC_CURVE2, IDC_CURVE3}) plat::ReleaseUserInput(GetDlgItem(int(id)));
    UpdateData(false);
    DrawCurves();
}

bool CPageKurvenaufnahme::CreatePage(QWidget* view, CParDoc* doc) {
    return Create(view, doc);
}

bool CPageKurvenaufnahme::OnInitDialog() {
    // Each lambda captures its own id by value, so each button runs its own command.
    for (unsigned id : {IDC_RECORD, IDC_READ, IDC_SAVE, IDC_OPEN}) MapCommand(int(id), [this, id] { RunCommand(id); });
    for (unsigned id : {IDC_CURVE1, IDC_CURVE2, IDC_CURVE3}) MapCommand(int(id), [this] { DrawCurves(); });
    // The difference of the curves is not offered.
    if (QWidget* difference = GetDlgItemTracked(IDC_DIFFERENCE)) difference->hide();
    return CParDialog::OnInitDialog();
}

// The difference box is exchanged like the others even though it is hidden.
void CPageKurvenaufnahme::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Check(dx, IDC_CURVE1, m_bCurve1);
    plat::DDX_Check(dx, IDC_CURVE2, m_bCurve2);
    plat::DDX_Check(dx, IDC_CURVE3, m_bCurve3);
    plat::DDX_Check(dx, IDC_DIFFERENCE, m_bDifference);
}

void CPageKurvenaufnahme::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    UpdateCommandButtons();
    if (!bLoad) {
        // Only the page's own check boxes are stored; the parameter set has nothing here.
        UpdateData(true);
        return;
    }
    m_byCharSet = HostFontCharset();
    ShowTorqueFlange(m_bTorqueFlange);
    UpdateData(false);
    DrawCurves();
}

// Record and read share one condition; save has its own.
void CPageKurvenaufnahme::UpdateCommandButtons() {
    if (!IsWindow()) return;
    const bool canRecord = CanRecordTorqueCurve();
    for (unsigned id : {IDC_RECORD, IDC_READ})
        if (QWidget* button = GetDlgItemTracked(id)) button->setEnabled(canRecord);
    if (QWidget* save = GetDlgItemTracked(IDC_SAVE)) save->setEnabled(CanSaveTorqueCurve());
}

void CPageKurvenaufnahme::ShowTorqueFlange(int bFlange) {
    if (GetDlgItemTracked(IDC_FLANGE)) SetDlgItemText(int(IDC_FLANGE), plat::LoadResString(bFlange ? IDS_YES : IDS_NO));
}

// Stores the order number and flange of the new curves, then runs a full load, which redraws.
void CPageKurvenaufnahme::TakeCurves(const TorqueCurveInfo& info) {
    SetOrderNumber(info.strOrderNumber);
    SetTorqueFlange(info.bTorqueFlange);
    ShowTorqueFlange(info.bTorqueFlange);
    UpdatePage(1);
}

GraphFrame* CPageKurvenaufnahme::Frame(unsigned id) const {
    return GetDlgItemAs<GraphFrame>(int(id));
}

// Without a recorded curve both frames get kNoCurveFill and no scale is computed. Otherwise the
// scale comes from the order number and sets m_bKN, and one graph goes to each frame.
void CPageKurvenaufnahme::DrawCurves() {
    if (!IsWindow()) return;
    UpdateData(true);
    GraphFrame* open = Frame(IDC_GRAPH_OPEN);
    GraphFrame* close = Frame(IDC_GRAPH_CLOSE);
    if (!open || !close) return;
    if (!g_bCurvePresent) {
        open->SetFill(kNoCurveFill);
        close->SetFill(kNoCurveFill);
        return;
    }
    const TorqueCurveScale scale = ComputeTorqueCurveScale(m_strOrderNumber, true);
    m_bKN = scale.bKN;
    TorqueCurveChoice choice;
    choice.visible = {m_bCurve1 != 0, m_bCurve2 != 0, m_bCurve3 != 0};
    choice.difference = m_bDifference != 0;
    choice.charset = m_byCharSet;
    auto graphs = TorqueCurveGraphs(g_TorqueCurves, scale, choice);
    open->SetGraph(std::move(graphs[kGraphOpen]));
    close->SetGraph(std::move(graphs[kGraphClose]));
}

// Without a host the button does nothing.
void CPageKurvenaufnahme::RunCommand(unsigned id) {
    if (PageHost* host = GetPageHost()) host->RunCommand(id);
}

// Made on first use and remade if it has been destroyed.
CPageKurvenaufnahme& PageKurvenaufnahme() {
    static QPointer<CPageKurvenaufnahme> page;
    if (!page) {
        page = new CPageKurvenaufnahme;
        // A program-wide object: it must not belong to whichever window was the main one.
        page->setParent(nullptr);
    }
    return *page;
}

// Null when the tab has no page or its page is not a CPageKurvenaufnahme, because qobject_cast
// returns null on a wrong type.
CPageKurvenaufnahme* CurvePage() {
    return qobject_cast<CPageKurvenaufnahme*>(GetPage(kTabKurvenaufnahme));
}
