#pragma once
// The pictures of the MIRADEX settings dialog, drawn in code: a DIP switch off or on, drawn
// plain when it is where the parameter set asks and in red when it is not; the speed and the
// torque potentiometer, plain or red; and the legends beside them.

#include <QPixmap>

enum MiradexBitmapId {
    IDB_MIRADEX_SWITCH_LEGEND = 264,  // "ON" above an arrow: the switch's on side
    IDB_MIRADEX_POT_SPEED = 265,
    IDB_MIRADEX_POT_SPEED_DIFFERS = 266,
    IDB_MIRADEX_SCALE_SPEED = 267,  // speed steps 1 to 7
    IDB_MIRADEX_POT_TORQUE = 268,
    IDB_MIRADEX_POT_TORQUE_DIFFERS = 269,
    IDB_MIRADEX_SCALE_TORQUE = 270,  // torque limit 30 to 100 %
    IDB_MIRADEX_SWITCH_OFF = 271,
    IDB_MIRADEX_SWITCH_OFF_DIFFERS = 272,
    IDB_MIRADEX_SWITCH_ON = 273,
    IDB_MIRADEX_SWITCH_ON_DIFFERS = 274,
};

// The picture of bitmap `id` (264..274); a null pixmap for any other id.
QPixmap MiradexBitmap(int id);
