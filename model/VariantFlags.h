#pragma once
// Device-variant flags derived from the order number and the firmware number
// (CParDoc::DecodeOrderNumber, CParDoc::UpdateOptionFlags). Several are stored in the ".ste"
// file. 32-bit integers used as booleans unless a width is given.

#include <cstdint>

struct VariantFlags {
    int32_t bAdvancedVariant;  // QUANTELOR (0: basic variant MIRADEX)
    int32_t bControlSubtype;
    int32_t bPositioner;
    int32_t bProcessController;
    int32_t bTravelDependentSpeed;
    int32_t bTravelDependentTimes;
    int32_t bExternalSpeedSetpoint;
    int32_t bSplitRange;
    uint32_t nNominalTorque;  // Nm; N for the linear type
    uint16_t nMinTrippingPercent;
    int32_t bModulating;
    int32_t bPositioning;
    int32_t bRotary;         // 'A'
    int32_t bLinear;         // 'B'
    int32_t bSmallPartTurn;  // 'G'
    int32_t bPartTurn;       // 'C'
    int32_t bPartTurnQ;      // 'Q'
    int32_t bPartTurnF;      // 'F'
    uint16_t nGearCode;
    int32_t bPartTurnSize0;
    int32_t bProfibus;
    int32_t bProfibusRedundant;
    int32_t bProfinet;
    int32_t bProfinetS2;
    int32_t bRelayCard;
    int32_t bAnalogExtension;
    int32_t bHart;
    uint16_t nSpinLower;
    uint16_t nSpinUpper;
    uint16_t nSpinStep;
    int32_t bBluetoothModule;
    int32_t bNonIntrusiveOrdered;
    int32_t bNonIntrusiveFitted;
    int32_t bModbus;
    int32_t bModbusTwoChannel;
    uint16_t nTopRelativeSpeed;  // per mille = 1/min of the top speed step (125..1000)
    int32_t bTravelSensingForm3;
    int32_t bPermanentModulationOrdered;
    int32_t bStandardElectronics;  // equipment word bit 0 as reported by the device
};

extern VariantFlags g_VariantFlags;
