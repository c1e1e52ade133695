#pragma once
// Tab 8, "M-Kurve": the recorded torque curves, each for both directions of travel, as two
// line graphs (left "Auf", right "Zu"), check boxes for the three curves, the flange field,
// and the buttons that record, read, open and save curves. The buttons carry the commands of
// the view and run them through the page host under the rules of those commands.
//
// The page never writes the curves: what it draws is a copy with negative travel shown as 0.
// It is a live page: the jobs reload it at any time.

#include <QString>

#include "pages/PageKurvenaufnahmeGraphs.h"
#include "pages/ParDialog.h"

class GraphFrame;

class CPageKurvenaufnahme : public CParDialog {
    Q_OBJECT
public:
    // Control ids of template 189.
    enum : unsigned {
        IDC_RECORD = 32799,
        IDC_READ = 32800,
        IDC_SAVE = 32803,
        IDC_OPEN = 32804,
        IDC_CURVE1 = 1215,
        IDC_CURVE2 = 1216,
        IDC_CURVE3 = 1217,
        IDC_DIFFERENCE = 1329,
        IDC_GRAPH_OPEN = 1212,
        IDC_GRAPH_CLOSE = 1213,
        IDC_FLANGE_CAPTION = 1643,
        IDC_FLANGE = 1644,
    };
    static constexpr int kTemplateId = 189;
    // Fill of the graph areas while there are no curves.
    static constexpr plat::COLORREF kNoCurveFill = plat::RGB(192, 192, 192);

    CPageKurvenaufnahme();
    ~CPageKurvenaufnahme() override;

    // Creates the page's window, hidden, as a child of `parent`; all three curves visible.
    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Curves arrived (read or loaded): whose they are, and whether a flange measured them.
    // Enables the record, read and save buttons by their rules now (a job that has just
    // ended, say, lets them on again).
    void UpdateCommandButtons();
    void SetOrderNumber(const QString& orderNumber) { m_strOrderNumber = orderNumber; }
    const QString& GetOrderNumber() const { return m_strOrderNumber; }
    void SetTorqueFlange(int bFlange) { m_bTorqueFlange = bFlange; }
    void ShowTorqueFlange(int bFlange);
    // Takes the order number and flange flag of the curves just read or loaded and reloads.
    void TakeCurves(const TorqueCurveInfo& info);

    // The parameter-set reset shows all three curves again.
    void ShowAllCurves();

    // The graphs as drawn now (after the last load or check-box change).
    void DrawCurves();
    GraphFrame* Frame(unsigned id) const;
    int IsKN() const { return m_bKN; }

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void RunCommand(unsigned id);

    CParDoc* m_pDoc = nullptr;
    QString m_strOrderNumber;
    int m_bKN = 0;
    uint8_t m_byCharSet = 0;
    int m_bTorqueFlange = 0;
    int m_bCurve1 = 0, m_bCurve2 = 0, m_bCurve3 = 0;
    int m_bDifference = 0;
};

// The program's torque-curve page (made on first use).
CPageKurvenaufnahme& PageKurvenaufnahme();
// The torque-curve page of the page table (tab 8); null when the tab has none.
CPageKurvenaufnahme* CurvePage();
