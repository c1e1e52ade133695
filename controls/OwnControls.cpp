/*
 * Registers the three own control classes with the template loader.
 */
#include "controls/OwnControls.h"

#include "controls/GraphFrame.h"
#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"

void RegisterOwnControls() {
    COwnComboBox::Register();
    COwnStatic::Register();
    GraphFrame::Register();
}
