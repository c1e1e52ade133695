#include "platform/RangeCheck.h"

#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace plat {

void ShowRangeError(const QString& name, const QString& value, const QString& minText, const QString& maxText) {
    const QString text = LoadResString(IDS_RANGE_ERROR).arg(name, value, minText, maxText);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, IDS_RANGE_ERROR);
}

void ShowPairError(unsigned textId, const PairValue& refused, const PairValue& first, const PairValue& second) {
    const QString text =
        LoadResString(textId).arg(refused.name, refused.value, first.name, first.value, second.name, second.value);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, textId);
}

void CheckIntRange(DataExchange& dx, int id, const QString& name, int& value, int minVal, int maxVal) {
    DDX_Text(dx, id, value);
    if (!ChecksTypedValue(dx)) return;
    if (value < minVal || value > maxVal) {
        ShowRangeError(name, QString::asprintf("%d", value), QString::asprintf("%d", minVal),
                       QString::asprintf("%d", maxVal));
        dx.Refuse();
    }
}

void CheckDoubleRange(DataExchange& dx, int id, const QString& name, double& value, double minVal, double maxVal) {
    DDX_Text(dx, id, value);
    if (!ChecksTypedValue(dx)) return;
    if (!InDoubleRange(value, minVal, maxVal)) {
        ShowRangeError(name, QString::asprintf("%g", value), QString::asprintf("%g", minVal),
                       QString::asprintf("%g", maxVal));
        dx.Refuse();
    }
}

}  // namespace plat
