#pragma once
// Makes the library's own control classes creatable from dialog templates. Templates name
// them as Designer custom widgets ("COwnComboBox" extends QComboBox, "COwnStatic" extends
// QLabel, "GraphFrame" extends QFrame); call this once before the first template is loaded.

void RegisterOwnControls();
