#pragma once
// Lamps: push buttons that only show a state. The icon has a lit image for the enabled state
// and the same lamp unlit in grey for the disabled one, so a lamp is switched by enabling or
// disabling its button; a hidden lamp is not drawn at all. The colour comes from the button's
// caption in the template, "RED" or "GREEN" (the caption itself is not shown).

#include <QIcon>

class QAbstractButton;

enum class LampColor { Red, Green };

constexpr int kLampPixels = 16;

// The two-state icon of a lamp of that colour.
QIcon LampIcon(LampColor color);
// Makes `button` a lamp: the colour from its caption ("GREEN", anything else red), no text,
// no focus, 16 x 16 pixels.
void AutoLoadLamp(QAbstractButton* button);
// Lit (enabled) or dark (disabled).
void SetLampLit(QAbstractButton* button, bool lit);
