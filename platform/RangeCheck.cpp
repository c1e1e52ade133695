/*
 * Checks numeric edit fields after the text exchange has stored them. A value outside the
 * inclusive bounds is reported with IDS_RANGE_ERROR, the control gets the member's earlier value
 * back as text, and the exchange is marked refused. ShowPairError formats a six-argument message
 * for ordered pairs the same way.
 */
#include "platform/RangeCheck.h"

#include "platform/ControlText.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/UserInput.h"

namespace plat {

void ShowRangeError(const QString& name, const QString& value, const QString& minText, const QString& maxText) {
    // The four strings fill the text's markers in order: name, refused value, minimum, maximum.
    const QString text = LoadResString(IDS_RANGE_ERROR).arg(name, value, minText, maxText);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, IDS_RANGE_ERROR);
}

void ShowPairError(unsigned textId, const PairValue& refused, const PairValue& first, const PairValue& second) {
    const QString text =
        LoadResString(textId).arg(refused.name, refused.value, first.name, first.value, second.name, second.value);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, textId);
}

namespace {

// A refused value has been reported: the control shows the member's own value again, so that a
// store after this one (the close's second) finds nothing new to refuse.
void ShowMember(DataExchange& dx, const QString& text) {
    if (QWidget* control = dx.LastControl()) {
        ReleaseUserInput(control);
        SetControlText(control, text);
    }
}

}  // namespace

void CheckIntRange(DataExchange& dx, int id, const QString& name, int& value, int minVal, int maxVal) {
    // Kept because DDX_Text overwrites value before the test; it is the text the control shows
    // again after a refusal.
    const int before = value;
    DDX_Text(dx, id, value);
    if (!ChecksTypedValue(dx)) return;
    // Both bounds pass: with 1 and 10, the value 10 is kept and 11 is refused.
    if (value < minVal || value > maxVal) {
        ShowRangeError(name, QString::asprintf("%d", value), QString::asprintf("%d", minVal),
                       QString::asprintf("%d", maxVal));
        ShowMember(dx, QString::number(before));
        dx.Refuse();
    }
}

void CheckDoubleRange(DataExchange& dx, int id, const QString& name, double& value, double minVal, double maxVal) {
    const double before = value;
    DDX_Text(dx, id, value);
    if (!ChecksTypedValue(dx)) return;
    // The test has a tolerance: with maxVal 10, the value 10.0000001 passes because subtracting
    // 2^-23 leaves it below 10.
    if (!InDoubleRange(value, minVal, maxVal)) {
        ShowRangeError(name, QString::asprintf("%g", value), QString::asprintf("%g", minVal),
                       QString::asprintf("%g", maxVal));
        // Fifteen significant digits give back a text that reads as nearly the same double, so 0.1
        // comes back as "0.1".
        ShowMember(dx, QString::asprintf("%.*g", 15, before));
        dx.Refuse();
    }
}

}  // namespace plat
