/*
 * Adds and removes the two dashes of an order number's display form, which sit at positions 7 and
 * 13.
 */
#include "model/OrderNumber.h"

QString FormatOrderNumber(const QString& text) {
    QString out = text;
    // Inserting at 12 first keeps position 7 unshifted: a 14-character number becomes
    // xxxxxxx-xxxxx-xx.
    if (out.size() >= 12) out.insert(12, QLatin1Char('-'));
    if (out.size() >= 7) out.insert(7, QLatin1Char('-'));
    return out;
}

QString StripOrderNumber(const QString& text) {
    // Any other text gives an empty string, not the input.
    if (text.size() > 13 && text.at(7) == QLatin1Char('-') && text.at(13) == QLatin1Char('-')) {
        QString out = text;
        out.remove(13, 1);
        out.remove(7, 1);
        return out;
    }
    return QString();
}
