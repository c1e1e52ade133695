#pragma once
// Range-checked exchange of numeric edit fields. Unlike DDV_MinMaxInt/DDV_MinMaxDouble the
// message names the control by its symbolic name (which the page passes as a literal beside
// its numeric id) and shows the refused value with the bounds, in the program's own text 61447.
//
// Both bounds are allowed. Loading never shows the message, and neither does storing a field
// that still shows its loaded text (a stored value outside the range survives unchanged). A refused value stays in
// `value` (the text exchange has stored it before the test) and the exchange notes the refusal and goes on: the
// caller decides what its member keeps (DataExchange::LastRefused), and UpdateData returns false with the focus back
// on the control. The control shows the value `value` held before the store again, so a second store does not
// refuse it once more. A text that is no number at all is refused by the text exchange's own prompt before the
// range test.

#include <QString>

#include "platform/DataExchange.h"

namespace plat {

// "Der Wert für '%s' (%s) ist ungültig.\nErlaubt sind Werte zwischen %s und %s."
constexpr unsigned IDS_RANGE_ERROR = 61447;
// Slack of the double test: a value that converts to the bound plus a rounding error passes.
constexpr double kRangeTolerance = 1.1920928955078125e-07;  // 2^-23

void CheckIntRange(DataExchange& dx, int id, const QString& name, int& value, int minVal, int maxVal);
void CheckDoubleRange(DataExchange& dx, int id, const QString& name, double& value, double minVal, double maxVal);
// Formats 61447 with the four texts and shows it with the exclamation icon.
void ShowRangeError(const QString& name, const QString& value, const QString& minText, const QString& maxText);

// Two limits a page stores only as a pair in order. The message names the refused value, then
// the pair and the order it must keep (the values as the store compared them).
// "... bei denen '%3' (%4) nicht größer ist als '%5' (%6)."
constexpr unsigned IDS_ORDER_NOT_ABOVE = 19110;
// "... bei denen '%3' (%4) kleiner ist als '%5' (%6)."
constexpr unsigned IDS_ORDER_BELOW = 19111;
// "... bei denen '%3' (%4) und '%5' (%6) verschieden sind."
constexpr unsigned IDS_ORDER_DIFFERENT = 19112;
struct PairValue {
    QString name, value;
};
// Formats `textId` (one of the three above) and shows it with the exclamation icon.
void ShowPairError(unsigned textId, const PairValue& refused, const PairValue& first, const PairValue& second);

// True when `v` lies inside [minVal, maxVal] with the tolerance above.
inline bool InDoubleRange(double v, double minVal, double maxVal) {
    return !(minVal > v + kRangeTolerance || v - kRangeTolerance > maxVal);
}

}  // namespace plat
