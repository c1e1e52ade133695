#pragma once
// "Bestelldaten / Ausstattung": a read-only report of the actuator described by the parameter
// set — serial numbers, order number, equipment decoded from the order code and the variant
// flags, and the additional equipment. Nothing is edited.

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Dialog.h"

class QTextEdit;

// Order-code texts that belong to the maker's product data (flange designations, shaft and
// thread dimensions, option texts). None are built in: a line whose text is empty is left out.
enum class OrderText {
    Flange,
    DirectMounting,     // flange designation of a directly mounted part-turn actuator
    FootLeverMounting,  // flange designation of a part-turn actuator on foot and lever
    ShaftForm,
    Thread,
    ThreadLength,
    Stroke,  // mm
    Coupling,
    MaxDiameter,
    Lever,
    Bore,
    PositionIndicator,
    SpindleTube,
    SwivelAngle,
    RotationDirection,
    MountingPosition,
    ElectricalConnection,
    Communication,
};
using OrderTextSource = std::function<QString(OrderText, const QString& orderNumber)>;
// Replaces the source (product data supplied later, tests); an empty function removes it.
void SetOrderTextSource(OrderTextSource source);

// The report built from g_ParameterSet and g_VariantFlags.
struct OrderDataReport {
    struct Line {
        QString text;
        int offset;  // pixels the line moves down: 0, 10 or 20 by its block
    };
    QString strWorksNumber;
    QString strFirstWorksNumber;
    QString strOrderNumber;
    std::vector<Line> lines;                     // at most 14
    QString strEquipment;                        // "- " lines joined by CR LF
    std::vector<std::pair<int, int>> redRanges;  // [start, end) in strEquipment
};
OrderDataReport BuildOrderDataReport();
// Nine digits of the low part with leading zeros, the high part before them when not 0;
// empty for 0 (no works number).
QString FormatWorksNumber(uint64_t number);

class CDiaBestelldaten : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 258;
    static constexpr int kLineCount = 14;
    enum {
        IDC_ORDER_NUMBER = 1119,
        IDC_EQUIPMENT = 1329,
        IDC_WORKS_NUMBER = 1330,
        IDC_FIRST_WORKS_NUMBER = 1331,
    };
    // Control ids of report lines 1..14.
    static int LineId(int index) { return index < 13 ? 1332 + index : 1346; }

    explicit CDiaBestelldaten(QWidget* parent = nullptr);

    QString m_strOrderNumber;
    QString m_strFirstWorksNumber;
    QString m_strWorksNumber;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    // The close box ends the dialog like OK: there is nothing to cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    QTextEdit* m_pEquipment = nullptr;
};
