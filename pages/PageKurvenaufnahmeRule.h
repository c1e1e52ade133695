#pragma once
// When the torque-curve commands may run. One rule each, used by the curve page's buttons and
// by the view's commands alike.

// Recording (32799) and reading (32800) the curves: a set read from an advanced actuator
// (neither type G nor Q) with curve-capable firmware (above 2.00 and not 3.00 to 3.12), no job
// under way and no cyclic update, and a link that carries the transfer (below firmware 3.18
// only the wired port; a Bluetooth link only while the transport reports it connected).
bool CanRecordTorqueCurve();
// Saving the curves (32803): there are curves.
bool CanSaveTorqueCurve();
