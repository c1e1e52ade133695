/*
 * Builds an order-data report from the global parameter set, the variant flags and an order-text
 * source, and shows it in the dialog. BuildOrderDataReport formats the works and order numbers;
 * ReportBuilder::Build then appends summary lines, each with a top offset and capped at
 * kLineCount, and an equipment list whose red suffixes are recorded as character ranges.
 * OnInitDialog puts the lines into labels, hides the unused labels, and colours the equipment text
 * by those ranges. The source set by SetOrderTextSource supplies every product designation; with
 * no source, each line built from one is left out.
 */
#include "dialogs/DiaBestelldaten.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

#include "model/OrderNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/AntriebsinfoText.h"
#include "platform/Strings.h"

namespace {

OrderTextSource& TextSource() {
    // The function-local static is created on first use and shared by every builder.
    static OrderTextSource source;
    return source;
}

QString Res(unsigned id) {
    return plat::LoadResString(id);
}

QString OrderNumberText() {
    const char16_t* s = g_ParameterSet.szOrderNumber;
    size_t n = 0;
    while (n < std::size(g_ParameterSet.szOrderNumber) && s[n]) ++n;
    return QString::fromUtf16(s, static_cast<qsizetype>(n));
}

// The character at a 1-based order-number position, or 0 past the end.
QChar At(const QString& order, int pos) {
    // For "ABCDE", position 5 gives 'E' and position 6 gives a null QChar.
    return pos <= order.size() ? order[pos - 1] : QChar();
}

QString DisplayNumber(double value) {
    // NaN yields empty text.
    return std::isnan(value) ? QString() : FormatAutoDecimals(RoundForDisplay(value));
}

class ReportBuilder {
public:
    explicit ReportBuilder(OrderDataReport& report) : m_r(report), m_order(OrderNumberText()) {}

    QString Text(OrderText which) const { return TextSource() ? TextSource()(which, m_order) : QString(); }
    void Line(const QString& text, int offset) {
        // Empty text is dropped. Once kLineCount lines exist, further lines are dropped without
        // notice, so the lines built last in Build are the first to be lost.
        if (text.isEmpty() || int(m_r.lines.size()) >= CDiaBestelldaten::kLineCount) return;
        m_r.lines.push_back({text, offset});
    }
    void Equipment(const QString& text, const QString& redSuffix = QString()) {
        // Items are separated by CR LF. Equipment("A", "B") on an empty list gives "- A B" and
        // records the red range 4..5.
        if (!m_r.strEquipment.isEmpty()) m_r.strEquipment += QStringLiteral("\r\n");
        m_r.strEquipment += QStringLiteral("- ") + text;
        if (!redSuffix.isEmpty()) {
            m_r.strEquipment += QLatin1Char(' ');
            const int start = int(m_r.strEquipment.size());
            m_r.strEquipment += redSuffix;
            m_r.redRanges.emplace_back(start, int(m_r.strEquipment.size()));
        }
    }

    void Build();

private:
    void KindLine();
    void TorqueLine();
    void MountingLine();
    void OutputDriveLines();
    void SpeedLine();
    void SwivelLine();
    void SoftwareLine();
    void EquipmentList();

    OrderDataReport& m_r;
    const QString m_order;
};

const VariantFlags& F() {
    return g_VariantFlags;
}
bool PartTurn() {
    return F().bPartTurn || F().bPartTurnQ || F().bPartTurnF || F().bSmallPartTurn;
}

void ReportBuilder::Build() {
    // The opening line names the generation; its offset of 0, like the others, becomes the label's
    // top margin.
    Line(QStringLiteral("- %1").arg(Res(g_ParameterSet.bNewGeneration ? 10598 : 10597)), 0);
    KindLine();
    TorqueLine();
    MountingLine();
    OutputDriveLines();
    SpeedLine();
    Line(QStringLiteral("- %1: %2").arg(Res(10423), SupplyVoltageText(g_ParameterSet.szOrderNumber)), 20);
    const QString indicator = Text(OrderText::PositionIndicator);
    if (!indicator.isEmpty()) Line(QStringLiteral("- %1 %2").arg(Res(10424), indicator), 20);
    SwivelLine();
    for (OrderText t : {OrderText::ElectricalConnection, OrderText::Communication}) {
        const QString text = Text(t);
        if (!text.isEmpty()) Line(QStringLiteral("- %1").arg(text), 20);
    }
    SoftwareLine();
    EquipmentList();
}

void ReportBuilder::KindLine() {
    const QChar mode = At(m_order, 5);
    // The generation-specific wording names a rotary actuator only; every other kind keeps the
    // kind-and-purpose form.
    if (!g_ParameterSet.bNewGeneration || !F().bRotary) {
        unsigned kind = 10392;
        if (F().bLinear)
            kind = 10393;
        else if (F().bSmallPartTurn)
            kind = 10395;
        else if (PartTurn())
            kind = 10394;
        // A '8' at position 5 of the order number selects its own purpose text, ahead of the
        // modulating flag.
        const unsigned purpose = mode == u'8' ? 10562 : F().bModulating ? 10396 : 10397;
        Line(QStringLiteral("- %1 %2").arg(Res(kind), Res(purpose)), 0);
        return;
    }
    unsigned id = 0;
    switch (mode.unicode()) {
        case u'0':
            id = 10599;
            break;
        case u'3':
            id = 10600;
            break;
        case u'5':
            id = 10601;
            break;
        case u'8':
            id = 10602;
            break;
        default:
            break;
    }
    // Any other mode character adds no kind line.
    if (id) Line(QStringLiteral("- %1").arg(Res(id)), 0);
}

void ReportBuilder::TorqueLine() {
    const uint32_t nominal = F().nNominalTorque;
    // A zero nominal torque adds no line.
    if (nominal == 0) return;
    // The limits are the lowest and the highest tripping setting, in percent of the nominal
    // value: N (or Nm) x 100.
    const double lower = double(nominal) * F().nMinTrippingPercent;
    // For example, nominal 500 with 40 and 80 percent gives 20000 and 40000, shown as "200 - 400".
    // For a linear unit the values are divided again by 1000 and shown with one decimal.
    const double upper = double(nominal) * g_ParameterSet.byMaxTorquePercent;
    if (F().bLinear) {
        Line(QStringLiteral("- %1: %2 - %3")
                 .arg(Res(10961), QString::asprintf("%.1f", lower / 100 / 1000),
                      QString::asprintf("%.1f", upper / 100 / 1000)),
             0);
    } else {
        Line(QStringLiteral("- %1: %2 - %3")
                 .arg(Res(10960), QString::asprintf("%d", int(lower / 100)), QString::asprintf("%d", int(upper / 100))),
             0);
    }
}

void ReportBuilder::MountingLine() {
    // Direct mounting or foot and lever where the product data names one, else the flange.
    const std::pair<unsigned, OrderText> kinds[] = {
        {10401, OrderText::DirectMounting}, {10402, OrderText::FootLeverMounting}, {10400, OrderText::Flange}};
    // Only the first non-empty designation, in the listed order, yields a line.
    for (const auto& [label, which] : kinds) {
        const QString designation = Text(which);
        if (designation.isEmpty()) continue;
        Line(QStringLiteral("- %1: %2").arg(Res(label), designation), 0);
        return;
    }
}

void ReportBuilder::OutputDriveLines() {
    if (F().bLinear) {
        const QString thread = Text(OrderText::Thread);
        if (!thread.isEmpty()) Line(QStringLiteral("- %1 %2: %3").arg(Res(10406), Res(10407), thread), 10);
        const QString length = Text(OrderText::ThreadLength);
        if (!length.isEmpty()) Line(QStringLiteral("  %1 (mm) %2").arg(Res(10408), length), 10);
        const int stroke = Text(OrderText::Stroke).toInt();
        // The stroke is capped at 400, so 500 shows 400; text that is not a number gives 0 and no
        // line.
        if (stroke > 0) Line(QStringLiteral("- %1 [mm]: %2").arg(Res(10409)).arg(std::min(stroke, 400)), 10);
    } else if (PartTurn()) {
        const QString coupling = Text(OrderText::Coupling);
        if (!coupling.isEmpty()) Line(QStringLiteral("- %1: %2 %3").arg(Res(10410), Res(10411), coupling), 10);
        const QString diameter = Text(OrderText::MaxDiameter);
        if (!diameter.isEmpty()) Line(QStringLiteral("  %1 %2 mm").arg(Res(10417), diameter), 10);
        const QString lever = Text(OrderText::Lever);
        const QString bore = Text(OrderText::Bore);
        // The line appears with a lever, a bore or both, and the bore is appended to the same
        // line.
        if (!lever.isEmpty() || !bore.isEmpty()) {
            QString text = QStringLiteral("- %1: %2").arg(Res(10418), lever);
            if (!bore.isEmpty()) text += QStringLiteral("  %1 %2 mm").arg(Res(10419), bore);
            Line(text, 10);
        }
    } else {
        const QString form = Text(OrderText::ShaftForm);
        if (!form.isEmpty()) Line(QStringLiteral("- %1: %2 %3").arg(Res(10403), Res(10404), form), 10);
    }
}

void ReportBuilder::SpeedLine() {
    const char16_t letter = At(m_order, 3).unicode();
    const unsigned label = F().bLinear ? 10421 : PartTurn() ? 10422 : 10420;
    // Without a decoded speed range (no product row) there is nothing to show.
    if (F().nTopRelativeSpeed == 0) return;
    const int inMinutes = IsPositioningTimeInMinutes(letter);
    // The lower end converts the fixed relative speed 125 with the same letter and unit choice as
    // the upper end.
    const double low = ConvertSpeedToDisplay(125, letter, inMinutes);
    const double high = ConvertSpeedToDisplay(F().nTopRelativeSpeed, letter, inMinutes);
    // The negated tests also reject NaN, so a failed conversion adds no line.
    if (!(low > 0) || !(high > 0)) return;
    Line(QStringLiteral("- %1 [%2]: %3 - %4")
             .arg(Res(label), SpeedUnitCaption(1, letter), DisplayNumber(low), DisplayNumber(high)),
         10);
}

void ReportBuilder::SwivelLine() {
    if (F().bLinear) {
        const QString tube = Text(OrderText::SpindleTube);
        if (!tube.isEmpty()) Line(QStringLiteral("- %1: %2").arg(Res(10427), tube), 20);
        return;
    }
    if (!PartTurn()) return;
    QStringList parts;
    const std::pair<unsigned, OrderText> items[] = {
        {10435, OrderText::SwivelAngle}, {10436, OrderText::RotationDirection}, {10437, OrderText::MountingPosition}};
    for (const auto& [label, which] : items) {
        const QString text = Text(which);
        if (!text.isEmpty()) parts << QStringLiteral("%1: %2").arg(Res(label), text);
    }
    // Present items are joined with " / " on one line; if none are present, no line is added.
    if (!parts.isEmpty()) Line(QStringLiteral("- ") + parts.join(QStringLiteral(" / ")), 20);
}

void ReportBuilder::SoftwareLine() {
    // Listed whenever the order code selects a software function, so that no ordered function
    // is left out of the report.
    QStringList names;
    const std::pair<int32_t, unsigned> functions[] = {
        {F().bPositioner, 10212},           {F().bProcessController, 10213},
        {F().bTravelDependentSpeed, 10445}, {F().bExternalSpeedSetpoint, 10446},
        {F().bTravelDependentTimes, 10356}, {F().bSplitRange, 10357},
    };
    for (const auto& [flag, id] : functions)
        if (flag) names << Res(id);
    // Selected functions are joined with " + " in the listed order.
    if (!names.isEmpty()) Line(QStringLiteral("- ") + names.join(QStringLiteral(" + ")), 20);
}

void ReportBuilder::EquipmentList() {
    const VariantFlags& f = F();
    const bool velor = g_ParameterSet.bNewGeneration != 0;
    if (velor) {
        const unsigned power = g_ParameterSet.wConverterClass;
        // A converter class of 0 shows a resource text instead of a number.
        Equipment(QStringLiteral("%1: %2").arg(Res(10452), power ? QString::number(power) : Res(10540)));
    }
    // Non-intrusive travel sensing: ordered, or a position transmitter the actuator reports
    // that no ordered magnetic sensor accounts for (then it was retrofitted).
    const bool nonIntrusive = f.bNonIntrusiveOrdered || (f.bNonIntrusiveFitted && !f.bTravelSensingForm3);
    // The red suffix is added only when the sensing is fitted without having been ordered.
    if (nonIntrusive) Equipment(Res(10542), !f.bNonIntrusiveOrdered ? Res(10451) : QString());
    // Each item only by its own flag, as read from the actuator or decoded from its order
    // number; a unit for permanent modulation is usable for modulation as well.
    const std::pair<bool, unsigned> items[] = {
        {f.bModulating != 0, velor ? 10614u : 10388u},
        {f.bPermanentModulationOrdered != 0, 10616},
        {f.bPositioning != 0, 10615},
        {f.bStandardElectronics != 0, 10389},
        {(g_ParameterSet.wEquipmentWord & 0x2) != 0, 10390},
        {f.bTravelSensingForm3 != 0, 10391},
        {f.bBluetoothModule != 0, 10496},
        {f.bAnalogExtension != 0, 10660},
        // The sensor the device-state page watches: VELOR units without a position transmitter.
        {velor && !f.bNonIntrusiveOrdered && !f.bNonIntrusiveFitted, 10663},
    };
    // Items follow the array order; every set flag adds one entry.
    for (const auto& [set, id] : items)
        if (set) Equipment(Res(id));
}

}  // namespace

void SetOrderTextSource(OrderTextSource source) {
    // An empty function makes Text return empty, so every line built from a designation is
    // skipped.
    TextSource() = std::move(source);
}

QString FormatWorksNumber(uint64_t number) {
    // The same text as "Antriebsinfo" shows.
    return antriebsinfo::WorksNumberText(number);
}

OrderDataReport BuildOrderDataReport() {
    OrderDataReport report;
    report.strWorksNumber = FormatWorksNumber(g_ParameterSet.nWorksNumber);
    report.strFirstWorksNumber = FormatWorksNumber(g_ParameterSet.nFirstWorksNumber);
    report.strOrderNumber = FormatOrderNumber(OrderNumberText());
    ReportBuilder(report).Build();
    return report;
}

CDiaBestelldaten::CDiaBestelldaten(QWidget* parent) : plat::CDialog(IDD, parent) {}

void CDiaBestelldaten::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_EQUIPMENT, m_pEquipment);
    plat::DDX_Text(dx, IDC_ORDER_NUMBER, m_strOrderNumber);
    plat::DDX_Text(dx, IDC_FIRST_WORKS_NUMBER, m_strFirstWorksNumber);
    plat::DDX_Text(dx, IDC_WORKS_NUMBER, m_strWorksNumber);
}

bool CDiaBestelldaten::OnInitDialog() {
    // Running the exchange first binds m_pEquipment through DDX_Control, before it is used below.
    UpdateData(false);  // binds the equipment control
    const OrderDataReport report = BuildOrderDataReport();
    for (int i = 0; i < kLineCount; ++i) {
        auto* label = GetDlgItemAs<QLabel>(LineId(i));
        if (!label) continue;
        const bool used = i < int(report.lines.size());
        label->setText(used ? report.lines[size_t(i)].text : QString());
        // The offset becomes the label's top margin, so offsets of 10 and 20 space out the groups;
        // unused labels get 0 and are hidden.
        label->setContentsMargins(0, used ? report.lines[size_t(i)].offset : 0, 0, 0);
        label->setVisible(used);
    }
    if (m_pEquipment) {
        QPalette pal = m_pEquipment->palette();
        // The Base colour is set to the Button colour, so the text field blends into the dialog.
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        m_pEquipment->setPalette(pal);
        // Plain text keeps CR LF as one break; the colours are set over character ranges.
        m_pEquipment->setPlainText(QString(report.strEquipment).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QTextCharFormat normal;
        normal.setForeground(QColor(10, 10, 100));
        QTextCursor cursor(m_pEquipment->document());
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(normal);
        // Each CR LF became one character: shift the ranges accordingly.
        auto shifted = [&](int pos) { return pos - int(report.strEquipment.left(pos).count(QStringLiteral("\r\n"))); };
        QTextCharFormat red;
        red.setForeground(QColor(200, 0, 0));
        for (const auto& [start, end] : report.redRanges) {
            cursor.setPosition(shifted(start));
            cursor.setPosition(shifted(end), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(red);
        }
    }
    m_strOrderNumber = report.strOrderNumber;
    m_strFirstWorksNumber = report.strFirstWorksNumber;
    m_strWorksNumber = report.strWorksNumber;
    // The second exchange pushes the three number strings into their fields.
    UpdateData(false);
    return true;
}

void CDiaBestelldaten::closeEvent(QCloseEvent* event) {
    // Closing the window from its frame ends the dialog with IDOK, like the OK button.
    event->accept();
    EndDialog(plat::IDOK);
}
