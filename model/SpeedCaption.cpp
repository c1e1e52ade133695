/*
 * Swaps the unit between a speed caption's outer brackets for the minutes unit when positioning
 * times are shown in minutes.
 */
#include "model/SpeedCaption.h"

#include "platform/Strings.h"

QString ReplaceUnitByMinutes(const QString& caption, int bMinutes) {
    if (!bMinutes) return caption;
    const qsizetype open = caption.indexOf(QLatin1Char('['));
    const qsizetype close = caption.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close <= open) return caption;
    return caption.left(open + 1) + plat::LoadResString(IDS_UNIT_MINUTES) + caption.mid(close);
}
