#pragma once
// The actuator's parameter set and its companion records, as program-wide globals.
//
// Members of ParameterSet follow the ".ste" file order (model/SteLayout.cpp ties every stored
// member to its file offset, encoding, first file version, export key and parameter number).
// Naming: the names the rest of the program uses where one exists; otherwise
// <prefix>Param<n> for an actuator parameter number and <prefix>Ofs<nnn> for a field known
// only by its file offset. Prefixes: by 8-bit, w 16-bit, s signed 16-bit, dw/n 32-bit,
// f float, sz/ch 16-bit characters. docs/parameters.md lists the other names of each member.

#include <cstdint>

// Date and time of the set: when it was read from the actuator or stored in its file.
struct DataSetDate {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
};

struct ParameterSet {
    // ---- header (file offsets 0-83) ----
    char16_t szActuatorTag[21];
    char16_t szHeaderText2[21];
    char16_t szHeaderText3[21];
    uint16_t nDataSetVersion;
    char16_t szOrderNumber[17];

    // ---- fixed part (84-619) ----
    // Factory data of the service page, read by the short walk (registers 91-101, 116-118,
    // 120, 121) and written back by the factory write (0x5B-0x65, 0x74-0x76, 0x78, 0x79).
    uint8_t byAaOffset;            // analogue output offset
    uint16_t wAaSlope;             // analogue output slope
    uint8_t byProcessValueOffset;  // process actual value offset
    uint16_t wProcessValueSlope;
    uint8_t bySetpointOffset;
    uint16_t wSetpointSlope;
    uint8_t byMotorTempOffset;
    uint8_t byParam98;    // P078 anticlockwise: older-generation factory correction (signed, in a byte)
    uint8_t byP078Right;  // P078 clockwise (signed, in a byte)
    uint8_t byP081Left;
    uint8_t byP081Right;
    uint8_t byMaxMotorTemp;  // highest motor temperature so far, degrees
    uint16_t wAdcClosed;     // raw potentiometer value of the end position CLOSED
    uint16_t wAdcOpen;       // ... and OPEN
    uint8_t byRunTimeFlags;  // bit 7: the run time has been measured
    uint32_t dwRunTimeFrames;
    uint8_t byValidMarker;  // 0x55: read completely from the actuator
    uint16_t wConverterClass;
    uint16_t wSetpoint;
    uint16_t wOfs113[2];
    uint8_t byOpMode;
    float fActualPosition;
    float fOfs122;            // register 14 / 100
    int16_t sAnalogIn1;       // register 18 low word: AE1 in mA x 500
    int16_t sAnalogIn2;       // register 18 high word: AE2 in mA x 500
    uint8_t byBinaryInputs;   // register 19: bits 0 ZU, 1 AUF, 2 STOPP, 3 NOT, 4 Mode
    float fMotorTemperature;  // register 16: hundredths of a degree (-8000: none)
    uint16_t wParam631;       // current speed (file: step code at 135, exact value in the tail)
    uint16_t wDcLinkVoltage;
    uint8_t byProfibusBaud1;
    uint8_t byProfibusBaud2;
    uint16_t wSwitchingCyclesPerHour;
    uint8_t byDutyCycle;
    uint32_t nSwitchingCycles;
    uint32_t nTravelTrips;  // fixed part keeps the low 16 bits, the tail the full value
    uint32_t nTorqueTrips;  // likewise
    uint32_t nElectronicsHours;
    uint16_t wMotorHours;
    uint32_t nMaintLimitCycles;       // param 50
    uint32_t nMaintLimitTorqueTrips;  // param 51; fixed part low 16 bits, tail full value
    uint16_t wMaintLimitMotorHours;
    uint16_t wErrors1;
    uint16_t wErrors2;
    uint16_t wOfs169;
    uint16_t wSpeedClose;           // param 632
    uint16_t wSpeedOpen;            // param 633
    uint16_t wSpeedEmergencyClose;  // param 634
    uint16_t wSpeedEmergencyOpen;   // param 635
    uint8_t byTorqueClose;
    uint8_t byTorqueOpen;
    uint8_t byEndPositionClose;
    uint8_t byEndPositionOpen;
    uint16_t wStructureCode1;
    uint16_t wStructureCode2;
    uint8_t byControlMode;
    uint8_t byAltControlMode;
    uint8_t byEmergencyPosition;
    uint8_t byIntermediateClose;
    uint8_t byIntermediateOpen;
    uint8_t byRampTime;  // tenths of a second
    uint8_t byDcBrake;
    uint8_t byProfibusAddr1;
    uint8_t byProfibusAddr2;
    uint8_t byOutputSignal1;
    uint8_t byOutputSignal2;
    uint8_t byOutputSignal3;
    uint8_t byOutputSignal4;
    uint8_t byOutputSignal5;
    uint8_t byOutputSignal6;
    uint8_t byOutputSignal7;
    uint8_t byOutputSignal8;
    uint8_t byMotorTempWarning;
    uint8_t byLcdLanguage;
    uint32_t nIntervalCycles;
    uint16_t wIntervalTorqueTrips;
    uint16_t wIntervalMotorHours;
    uint64_t nWorksNumber;
    char16_t szFirmwareVersion[10];
    uint8_t byMaxTorquePercent;
    uint8_t bySpeedStepFirst;
    uint8_t bySpeedStepTop;
    uint16_t wOfs282;
    char16_t szRemarks[61];
    uint8_t byOfs344[10];
    uint16_t wParam636[10];  // params 636-645 (file: step codes at 354-363, exact values in the tail)
    uint8_t byMoveAgainBlock;
    uint32_t dwFaultHistory1;
    uint32_t dwFaultHistory2;
    uint32_t dwFaultHistory3;
    uint32_t dwFaultHistory4;
    uint32_t dwFaultHistory5;
    uint32_t dwOfs393;
    int32_t nSpeedSourceLocal;
    int32_t nSpeedSourceRemote;
    uint8_t byPzd3;
    uint8_t byPzd4;
    uint8_t byPzd5;
    uint8_t byPzd6;
    uint16_t wProfibusIdent;
    uint8_t byCustomerVariant;
    uint16_t wProcCtrlResetTime;
    int16_t sProcCtrlGain;
    uint8_t byFixSetpoint;
    uint8_t byProfibusState1;
    uint8_t byProfibusState2;
    uint32_t dwOfs423;
    uint32_t nSignalGearSetting;
    uint8_t byOfs435[5];
    uint16_t wOfs440[5];
    uint8_t byOfs450[2];
    uint8_t byOfs452[2];
    uint64_t nFirstWorksNumber;
    int32_t nOfs462[2];
    int32_t nOfs470;
    uint8_t byOfs474[5];
    uint16_t wOfs479[5];
    int32_t nOfs489[3];  // [0],[1]: pair B (also at 364 for the travel-dependent time functions)
    float fOfs501;
    int32_t nOfs505[2];  // pair A (also at 364 otherwise)
    uint8_t byModbusAddr1;
    uint8_t byModbusAddr2;
    uint8_t byModbusMonitorTime1;
    uint8_t byModbusMonitorTime2;
    uint8_t byModbusState1;
    uint8_t byModbusState2;
    uint8_t byOfs527;
    uint8_t byModbusParity1;
    uint8_t byModbusParity2;
    uint16_t wModbusBaud1;
    uint16_t wModbusBaud2;
    char16_t szProjectText[61];
    uint16_t wPosDeadbandMin;
    uint16_t wPosDeadbandMax;
    uint8_t byPowerSupplyErrDelay;
    int32_t nOfs599;
    uint8_t byOfs603;
    uint8_t byOfs604[3];
    uint16_t wOfs611[4];   // [2], [3]: user-defined run times CLOSE / OPEN of proportional travel, tenths of s
    uint8_t byOptionBits;  // option-word bits 6 and 7 as 0..3

    // ---- tail (620-1197) ----
    uint8_t byOfs620;
    uint16_t wOfs621[3];
    uint32_t dwOfs627[2];
    uint16_t wElectronicUnit;       // option word (register 9): fitted hardware
    float fElectronicsTemperature;  // register 29: tenths of a degree (-8000: none)
    char16_t chOfs641;
    char16_t chOfs642;
    uint32_t dwOfs643[2];
    uint16_t wOfs651;
    uint16_t wOfs653;
    uint16_t wCustomerParam[4];  // customer parameters 1-4
    int32_t nLcFilter;           // LC filter fitted (line longer than 10 m): not 0
    uint32_t dwOfs667;
    uint8_t byMessageSet;  // last preset message set 1..4 of the signal outputs (0: none)
    int32_t nOfs672[2];
    int32_t nOfs680;
    int32_t nOfs684;
    uint16_t wErrors3;
    uint16_t wErrors4;
    uint16_t wOfs692;
    uint16_t wOfs694;
    uint8_t byDisplayOrientation;  // 0 0°, 1 90° left, 2 180°, 3 90° right
    uint8_t byConnectivityBt;
    uint8_t byOfs698;
    uint8_t byEndPosSpeedMode;
    uint8_t byDcsAcceptTime;
    uint8_t byFlangeConnection;  // torque-measuring flange: 0 none, 1 on AE1, 2 on AE2
    int16_t sOfs702[2];
    uint8_t byAddGearboxKind;           // param 561: 0 none, 1 multi-turn, 2 part-turn, 3 linear unit
    uint32_t dwAddGearboxLimits;        // param 562: highest known type code per kind in bits 16-23/8-15/0-7
    uint8_t byAddGearboxTypeCode;       // param 563
    uint32_t nAddGearboxRatio;          // param 564
    uint32_t nAddGearboxFactor;         // param 565
    uint32_t nAddGearboxMaxOutput;      // param 566
    uint16_t wAddGearboxMaxInputSpeed;  // param 567
    uint16_t wLinearFactor;             // param 568
    uint16_t wLinearPitch;              // param 569
    uint16_t wLinearMaxForce;           // param 570
    uint16_t wSwivelAngle;              // param 571
    uint16_t wLinearStroke;             // param 572
    uint32_t nTurnsPerStroke;           // param 573
    uint16_t wSignalGearSetting;        // param 574
    uint16_t wMonitorFlags;             // param 500: bit 1 DC-link voltage limit off, bit 2 run-time monitoring off
    uint8_t byParam530;
    uint8_t byLineBreakLow;   // param 534: line-break limit of the analogue inputs, tenths of a mA
    uint8_t byLineBreakHigh;  // param 535: likewise
    uint8_t byParam502;
    uint16_t wParam503[4];  // params 503-506
    uint8_t byParam620;
    uint8_t byParam630;
    uint8_t byParam583[2];  // params 583-584
    uint16_t wParam585;
    uint8_t byParam586[2];  // params 586-587; 586 is fieldbus status byte 1
    uint8_t byParam588;
    uint16_t wParam589[2];    // params 589-590
    uint32_t dwParam591[2];   // params 591-592
    uint16_t wParam593[2];    // params 593-594
    uint32_t dwParam595[23];  // params 595-617
    uint8_t byParam618[2];    // params 618-619: fieldbus status bytes 2 and 3
    int32_t nOfs905[2];
    uint8_t byParam651;
    uint8_t byParam653;
    uint8_t byParam652;
    uint8_t byLowTemperature;        // param 656: low-temperature option ("Tieftemp."), 1 on
    uint8_t byControlFaultReaction;  // param 119: reaction to a control-source fault (0..4)
    uint16_t wParam657;
    uint8_t byFlangeType;          // param 660: type of the torque-measuring flange 0..2
    int16_t sParam661[2];          // params 661-662
    uint8_t bySelfHold;            // param 663: self-hold function active
    uint8_t byTimeControl[10][8];  // time-control table; bytes 4, 0, 1 of each row are params 670+r, 680+r, 690+r
    uint8_t byControlKindSwitch;   // param 700: 0 not active, 1 binary input STOP, 2 EMERGENCY
    uint8_t byParam665[2];         // params 665-666 (sent as 16-bit values, kept in 8 bits)
    uint8_t byParam667[2];         // params 667-668 (likewise)
    uint8_t byParam701;
    uint8_t byOfs962;
    uint8_t byOfs963;
    uint8_t byProfinetStatus;    // param 935: bit 0 global link, 1 IP address, 3/4 link port 1/2
    uint8_t byProfinetNetState;  // param 934: bits 0-6 setup .. exception
    uint8_t byOfs966;
    uint32_t dwParam936[8];   // params 936-943
    uint32_t dwParam945[35];  // params 945-979
    uint16_t wProfinetFlags;  // param 933: bits 0/1 port activity, 2 data exchange, 8 module
                              // missing, 9 S2, 10/11 port 1/2 enabled, 12 status
    uint8_t byParam702;
    uint32_t dwParam704;
    char16_t szServiceText1[21];
    char16_t szServiceText2[21];

    // ---- not stored in the ".ste" file ----
    uint16_t wParam45;
    uint8_t byParam931;
    uint16_t wParam98New;  // newer-generation factory correction (param 98 above firmware 2.00)
    // Where the factory values of this set came from: 1 when a read took them from the
    // actuator or a load from the file, 0 after the reset. The factory write sends only values
    // that have such a source, so it never puts a default into an actuator's factory data.
    int32_t bCorrection98Known;      // param 98 (byParam98 / wParam98New)
    int32_t bFirstWorksNumberKnown;  // nFirstWorksNumber
    int32_t bFactoryValuesKnown;     // the factory data from byAaOffset to dwRunTimeFrames
    // The transmitter end positions (registers 0xA6, 0xA7, kept in g_ServiceData) came from a
    // read of this actuator; the file does not hold them.
    int32_t bEndPositionsKnown;
    // Register 119 of the short walk (0x77, the "parametrisation OK" mark): not in the file,
    // known only after a read (bSetupDoneKnown).
    uint16_t wSetupDone;
    int32_t bSetupDoneKnown;
    // Register 250 as the read found it where the set does not keep its bit 2 (firmware up to
    // 2.37): the write gives that bit back unchanged. bReg250Read 0: not read so.
    int32_t bReg250Read;
    uint32_t dwReg250Read;
    int32_t bNewGeneration;
    int32_t bKeepOutputSetting;   // signal outputs held: reset and load leave the 8 outputs alone
    int32_t bServiceTextsLoaded;  // both service texts came from the file
    int32_t bPzdAssignmentValid;  // process-data codes are valid (file 207 or later, or read)
    int32_t bFileWas341Bytes;
    int32_t bOfs611Unset;  // the 3rd and 4th value at 611-618 are below 50; written as 0, 0
    uint16_t ChecksumDifference;
    uint8_t bySpeedStepOffset;
    uint8_t byAddGearboxTypeIndex;
    uint8_t bySpeedValueMode;  // 1: the four speeds are free values (edits), not steps
    uint16_t wStatusBitsA;
    uint16_t wStatusBitsB;  // second status word (register 11); bits 9/10 PROFIBUS channels present
    uint16_t wStatusWordExt;
    uint16_t wEquipmentWord;  // register 28, six flags: bit 0 standard electronics, bit 1 fibre-optic bus
    uint8_t byProfinetPresent;
    uint8_t byProfinetS2;
    uint8_t byProfinetStatusBit12;
    // Fieldbus state and HART settings shown by the fieldbus page.
    uint8_t byRedundancyFlags;   // bit 0 PNO redundancy, bit 1 system (else flying) redundancy
    uint16_t wRedundancyState1;  // redundancy state code 0..12, 9 primary
    uint16_t wRedundancyState2;
    uint16_t wOutputHoldTime;  // ms
    uint32_t dwTsStatus1;      // time-stamping status bits of channel 1
    uint32_t dwTsStatus2;
    uint8_t byHartAddress;      // 0..63
    uint16_t wHartMonitorTime;  // 0.1 s
    // Operating state of the observe page.
    uint16_t wCommandWord;     // bits 0 AUF, 1 ZU, 2 NOT, 4 maintenance acknowledge, 7 local/remote request
    uint8_t byLocalRemote;     // local control switch: 0 local, 2 off
    float fProcessActual;      // %
    uint16_t wTorqueSwitches;  // bit 0 SQ ZU, bit 1 SQ AUF (set: low)
    int32_t bTorqueSwitchClose;
    int32_t bTorqueSwitchOpen;
    // Settings of the miscellaneous and inputs/outputs pages that no file field and no register
    // is known to carry: kept here for the pages (and the data sheet), neither saved nor
    // transferred.
    uint16_t wPropTimeDetClose;  // determined run time CLOSE, tenths of s (shown only)
    uint16_t wPropTimeDetOpen;   // determined run time OPEN, tenths of s (shown only)
    uint8_t byLoginFailures;     // failed login attempts allowed
    uint8_t byStandbyDisplay;    // 0..4
    uint8_t byRemoteUnit;        // remote control unit: 0 no, 1 yes
    uint8_t byRemoteUnitMode;    // 0 actuator, 1 remote control unit
    uint8_t byRemoteUnitBaud;    // 0 6, 1 3, 2 2, 3 1 Mbit/s
    uint16_t wStandbyTime;       // minutes
    uint8_t byModeInput;         // function of the mode input 0..3
};

// Live copies filled by the cyclic read; returned by the document's accessors while
// g_bCyclicUpdate is set.
struct LiveValues {
    uint16_t wSpeedStep;
    char16_t szFirmwareVersion[10];
    uint8_t byBusByte1;
    uint8_t byBusByte2;
    uint8_t byBusByte3;
    uint8_t byTypeLetter;
    uint16_t wStatusWord1;
    uint16_t wStatusWord2;
    uint8_t byAddGearboxKind;
    uint8_t byAddGearboxTypeCode;
    uint32_t nAddGearboxRatio;
    uint16_t wLinearFactor;
    int32_t bPermanentModulation;
    int32_t bFibreOptic;
    int32_t bOptionFlag;
    int32_t bTypeFlag;
    // Measured values of the observe page that the set does not hold.
    int16_t sAnalogOut2;     // AA2 in mA x 500
    uint16_t wDcsSetpoint;   // control-system setpoint, % x 100
    uint16_t wDcsActual;     // control-system actual value, % x 100
    uint16_t wMotorCurrent;  // A x 10
    int16_t sFlangeTorque;   // Nm x 10
    int16_t sFlangeOffset;   // Nm x 10
};

extern ParameterSet g_ParameterSet;
extern DataSetDate g_DataSetDate;
extern LiveValues g_LiveValues;

// Marker of the valid set and of "no value" in float fields.
constexpr uint8_t kValidMarker = 0x55;
constexpr float kNoValue = -8000.0f;

// The newest file layout, written by this program.
constexpr uint16_t kProgramVersion = 318;
