#pragma once
// Tab 0, "Antriebsinfo": identification of the parameter set and of its actuator. The tag,
// the project text, the remarks and (for most types) the signalling-gear setting are
// editable; everything else is shown read-only. Reads and writes g_ParameterSet directly.

#include <QString>

#include "pages/ParDialog.h"

class COwnStatic;

class CPageAntriebsinfo : public CParDialog {
    Q_OBJECT
public:
    // Control ids of template 130.
    enum : unsigned {
        IDC_TAG = 1114,
        IDC_PROJECT = 1115,
        IDC_DATE = 1242,
        IDC_TIME = 1241,
        IDC_PROGRAM_VERSION = 1240,
        IDC_ORIGIN = 1589,
        IDC_ORDER_NUMBER = 1055,
        IDC_WORKS_NUMBER = 1054,
        IDC_FIRST_WORKS_NUMBER = 1314,
        IDC_CONTROL_TYPE = 1057,
        IDC_MOTOR_WARRANTY = 1056,
        IDC_FIRMWARE = 1042,
        IDC_SIGNAL_GEAR_CAPTION = 1237,
        IDC_SIGNAL_GEAR = 1061,
        IDC_SIGNAL_GEAR_HINT = 1238,
        IDC_SIGNAL_GEAR_UNIT = 1423,
        IDC_FIELDBUS_CAPTION = 1329,
        IDC_FIELDBUS = 1060,
        IDC_REMARKS = 1062,
        IDC_CHECKSUM_DIFFERENCE = 1117,
        IDC_PROJECT_CAPTION = 1458,
        IDC_GROUP_CREATION = 1455,
        IDC_GROUP_GENERAL = 1456,
        IDC_GROUP_SW_FUNCTIONS = 1457,
    };
    static constexpr int kTemplateId = 130;
    static constexpr int kProjectMaxChars = 60;
    static constexpr int kRemarksMaxChars = 60;

    CPageAntriebsinfo();
    ~CPageAntriebsinfo() override;

    // Creates the page's window, hidden, as a child of `parent`.
    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Leaving the tag field: stores the tag at once (or restores it when it is too long).
    void OnKillFocusTag();

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyShowRules();
    void LoadFromSet();
    void StoreToSet();

    QString m_strTag;
    QString m_strProject;
    QString m_strDate;
    QString m_strTime;
    QString m_strVersion;
    QString m_strOrderNumber;
    QString m_strWorksNumber;
    QString m_strFirstWorksNumber;
    QString m_strControlType;
    QString m_strMotorWarranty;
    QString m_strFirmware;
    QString m_strSignalGear;
    QString m_strFieldbus;
    QString m_strRemarks;
    int m_nChecksumDifference = 0;
    COwnStatic* m_ctlProjectCaption = nullptr;
    COwnStatic* m_ctlGroupGeneral = nullptr;
    COwnStatic* m_ctlGroupCreation = nullptr;
};

// The program's actuator-info page (made on first use).
CPageAntriebsinfo& PageAntriebsinfo();
