#pragma once
// The document: owner of the parameter set's life cycle, the order-number decoding, the
// ".ste" file and the transfer catalogue. A plain class; the user interface reaches it
// through DocumentObserver. Communication steps are member functions defined in jobs/.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

#include "model/DocumentObserver.h"
#include "model/TransferParameter.h"

struct DataSetDate;
struct DocumentState;
struct ParameterSet;
struct VariantFlags;

namespace plat {
class ArchiveReader;
class ArchiveWriter;
}  // namespace plat

class CParDoc {
public:
    CParDoc();
    CParDoc(const CParDoc&) = delete;
    CParDoc& operator=(const CParDoc&) = delete;

    void SetObserver(DocumentObserver* observer) { m_pObserver = observer; }
    DocumentObserver* GetObserver() const { return m_pObserver; }
    void UpdateAllViews(int hint);

    // ---- parameter set: reset and new document ----
    void InitParameterGlobals();
    void ResetAddGearbox();
    bool OnNewDocument();

    // ---- order number and variant flags ----
    void DecodeOrderNumber();
    void UpdateOptionFlags();
    int64_t UpdateFirmwareGenerationFlag();
    // Before a write: the connected actuator's firmware number decides whether the 90 %
    // tripping-torque step must be lowered (asks the user). 1 go on, 0 cancelled.
    int ConfirmTorqueLimit(int64_t connectedFirmware);
    // connectedClass: converter class read from the connected actuator.
    int IsConverterVoltageCompatible(uint16_t connectedClass) const;
    int IsConverterCompatible(uint16_t connectedClass) const;
    // Whether a converter of `power` (10 W units) drives the speed range of order-number
    // letter `typeCode` (position 9), for a modulating or an open-close actuator: 1 or 0.
    static int IsConverterAllowedModulating(uint16_t power, char16_t typeCode);
    static int IsConverterAllowedOpenClose(uint16_t power, char16_t typeCode);

    // ---- stored or live values (live while g_bCyclicUpdate is set) ----
    uint16_t GetCurrentSpeedStep() const;
    const char16_t* GetCurrentFirmwareText() const;
    uint8_t GetCurrentBusByte1() const;
    uint8_t GetCurrentBusByte2() const;
    uint8_t GetCurrentBusByte3() const;
    uint8_t GetCurrentTypeLetter() const;
    uint16_t GetCurrentStatusWord1() const;
    uint16_t GetCurrentStatusWord2() const;
    uint8_t GetCurrentAddGearboxKind() const;
    uint16_t GetCurrentLinearUnitFactor() const;
    uint32_t GetCurrentGearboxRatio() const;
    uint8_t GetCurrentGearboxIndex() const;
    int IsCurrentPermanentModulation() const;
    int GetCurrentFibreOpticFlag() const;
    int GetCurrentOptionFlag() const;
    int GetCurrentTypeFlag() const;

    // ---- status copies written by the communication steps ----
    int NumbersDiffer() const;
    int StatusBitChanged() const;
    uint16_t m_wStatusPrevious = 0;
    uint16_t m_wStatusCurrent = 0;
    uint16_t m_wDoubleRead1 = 0;
    uint16_t m_wDoubleRead2 = 0;

    // ---- ".ste" file ----
    enum class LoadResult { Loaded, Truncated, ChecksumRefused };
    // Store: hint 0 to the views, then the newest layout.
    void Serialize(plat::ArchiveWriter& ar);
    // Load: the set is taken over only when the whole file was accepted; otherwise every
    // global stays as it was. Messages as the file's state demands.
    LoadResult Serialize(plat::ArchiveReader& ar);
    // File Open / File Save: the path and title change only on success.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Writes a copy of the set (not the globals, which a running read may be filling) as a
    // ".ste" file; the document, its path and its modified state stay as they are. A failure
    // is reported as OnSaveDocument reports it.
    bool WriteStateFile(const QString& path, const DocumentState& state) const;
    // The bytes a ".ste" file of `state` holds, `now` standing in for an unset date or time: a
    // function of the copy alone, whatever set the globals hold.
    static QByteArray FileImageOf(const DocumentState& state, const QDateTime& now);
    // The document now stands for that file: its path, and `state` as the reference for unsaved
    // changes.
    void TakeSavedFile(const QString& path, const DocumentState& state);
    const QString& GetPathName() const { return m_strPathName; }
    QString GetTitle() const;
    // The clock the writer takes for an unset date or time (tests replace it).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // ---- text export ----
    // The 101 lines of the set into a storing archive; hint 0 to the views first.
    void ExportText(plat::ArchiveWriter& ar);
    // Runs its argument with the user's set in the globals, and what they held before back
    // afterwards (a job may be filling them with a set of its own); the export reads the set
    // through it. Unset: the globals as they are.
    using SetLens = std::function<void(const std::function<void()>&)>;
    void SetUsersSetLens(SetLens lens) { m_usersSetLens = std::move(lens); }
    // Creates (truncates) the file and writes the text export. 1 on success; otherwise the
    // failure is reported and 0 returned.
    int SaveDocumentAscii(const QString& path);

    // ---- transfer catalogue ----
    CTransferParameterList m_TransferList;

private:
    void ResetMembers();
    void ResetMembersForLoad();
    void ResetRunTimeFlags();
    void NotifySpeedSpinRange();

    DocumentObserver* m_pObserver = nullptr;
    bool m_bViewsSuppressed = false;  // set while a load is tentative
    QString m_strPathName;
    std::function<QDateTime()> m_now;
    SetLens m_usersSetLens;

public:
    // ---- communication steps (defined in jobs/ParDoc*.cpp) ----
    // Each call is one timer tick of a job: at most one telegram sent or one answer taken.
    int ExchangeStep();
    int RetryOrGiveUp(int beep, int mode);
    int BeginJobStep(unsigned textId, int progressRange, uint8_t accessCode, int showProgress);
    int TransferCatalogueStep(int mode, uint8_t accessCode, int writeAccessFirst);
    int EndJobStep();
    void SetTransferProgress(int pos);
    void HideTransferText();
    // Reading the whole set: 1 running, 0 done, 2 given up (the read then is no read).
    int ReadCompatibilityWordStep();  // 0 running, 1 done, 2 failed
    int ReadParameterSetSequence();
    int ReadRegisterWalk();           // 1 running, 0 done
    int ReadDipSwitchSettingsStep();  // non-zero when done
    int ReadProfibusWalk();           // 1 running, 0 done, 2 stopped
    // One request on a link opened for it alone: 1 running, 0 answered, 2 given up.
    int GuardedExchange(int shortTelegram);
    int ReadActuatorVersionStep();  // 0 running, 1 done, 2 given up

    // Exchange state: 1 ready, 2 answer awaited, 3 failed, 4 retry pending, 5 answered.
    int m_nStepState = 1;
    uint16_t m_nRetryCount = 0;
    int m_nProgressCount = 0;
    int m_nSequenceStep = 0;
    int m_nFactoryStep = 0;
    int m_bCatalogueWalking = 0;
    struct RegisterWalkState {
        int nMode = 0;  // 0 start (register 0), 1 main walk downwards, 2 short walk upwards
        uint16_t nRegister = 0;
        int bFirstPass11 = 0;
        int bSign11 = 0;
        int bEnd = 0;
        int bShortAccessSent = 0;
        uint32_t dwLimit182 = 0;
        int nProfibusHalf = 0;  // PROFIBUS walk: 0 post the request, 1 take the value
    } m_Walk;
    int m_nCompatState = 0;
    int m_nDipState = 0;
    int m_nVersionState = 0;
    int m_bGuardedDone = 0;

    // ---- writing a set into an actuator (defined in jobs/ParDocIdentify.cpp,
    // jobs/ParDocWriteWalk.cpp and jobs/ParDocWriteSequence.cpp) ----
    // Who the connected actuator is, as the identification before a write found it.
    struct TargetIdentity {
        char16_t szFirmwareVersion[10] = {};
        char16_t szOrderNumber[17] = {};
        uint64_t nWorksNumber = 0;
        uint64_t nSecondNumber = 0;
        uint16_t wOptionWord = 0;      // bit 8: no supply voltage known
        uint16_t wConverterPower = 0;  // x 10 W
        uint16_t wWordA = 0;
        uint16_t wWordB = 0;        // fieldbus channels in bits 9 and 10
        uint16_t wWordC = 0;        // MODBUS channels in bits 0 and 1
        uint8_t byFeatureBits = 0;  // bit n = feature bit n
    };
    // The register walk's own state; all clear before and after a walk.
    struct WriteWalkState {
        int bSecondPass = 0;
        int bClosing = 0;
        int bDeadBand = 0;
        int nDeadBandRounds = 0;  // 280 refused in a row; bounded
        int bCancelled = 0;       // ended early by the stop request
    };
    // 1 running, 0 identified (bit 15 of m_wWriteCheck set), 2 given up.
    int IdentifyTargetStep();
    // The comparison of the set with m_Target: write-check bits, flags and questions.
    void CompareWithTarget();
    void AdjustForTargetFirmware();
    // Opens the link for a write step after the identification and reads the works number of
    // the actuator there: kStepAnswered (StepExchange) when it is the identified one, the link
    // open; kStepRunning; kStepGivenUp when the link failed or another actuator answers (then
    // the link is closed and the user told).
    int OpenIdentifiedLink();
    // The parameter sequence's opening: a cancel between two requests ends it by its closing write.
    bool CancelledBetweenRequests();
    int WriteFactoryDataStep();
    int WriteMiradexEepromStep();
    int WriteSetupDoneStep();
    int WriteCommitStep();
    int WriteParametersSequence();
    int WriteRegisterWalk();     // 1 running, 0 complete or given up (then m_nStepState 3)
    int IdentifyProfibusStep();  // as IdentifyTargetStep, through the fieldbus mailbox
    int WriteProfibusWalk();     // 1 running, 0 done, 2 stopped
    int64_t TargetFirmwareNumber() const;
    // Access value of register 0 for the service registers of the connected actuator.
    uint8_t TargetAccessCode() const;

    TargetIdentity m_Target;
    WriteWalkState m_WriteWalk;
    uint16_t m_wWriteCheck = 0;
    int m_nIdentifyStep = 0;
    // Set by a cancel while the identification runs: it closes the link next and fails.
    int m_bIdentifyCancelled = 0;
    int m_bZeroPowerAskedAgain = 0;
    int m_bBasicForAdvanced = 0;
    int m_bReplacement = 0;
    int m_bFirmwareOlder = 0;
    int m_nGenerationSwitch = 0;  // 1 older into newer firmware, 2 newer into older
    int m_bConverterCheck = 0;    // comparison steps 7 and 8 run only while set
    int m_bSourceOpenCloseConverted = 0;
    int m_bWriteSequenceFailed = 0;
    int m_nMiradexStep = 0;
    int m_nSetupDoneStep = 0;
    int m_nCommitStep = 0;
    uint32_t m_dwFactoryTick = 0;
    int m_nConfirmStep = 0;        // OpenIdentifiedLink: 0 open, 1 and 2 the works number
    uint32_t m_dwConfirmHigh = 0;  // its high part, read first
    uint16_t m_nProfibusIndex = 0;
    int m_nProfibusHalf = 0;

    // ---- live values, torque curves, service and clock steps (defined in
    // jobs/ParDocCyclic.cpp, jobs/ParDocCurve.cpp, jobs/ParDocService.cpp and
    // jobs/ParDocClock.cpp) ----
    // Job 3: 1 running, 0 ended, 2 given up (the next start begins with a first cycle).
    int RunLiveValueJob(int bContinue);
    int ReadLiveValuesStep(int bContinue);  // 0 at the end of a cycle, else 1
    int ReadProfibusLiveStep();             // job 8: 0 at the end of a cycle, 2 unanswered, else 1
    // Job 15 on older firmware, block g_nTransferBlock: 1 block taken, 0 not yet, 2 given up
    // or stopped.
    int ReadTorqueCurveBlock();
    // Copies a block of 110 words into its curve; 0 (nothing changed) for a foreign number.
    int FillTorqueCurve(uint16_t blockNumber, const uint16_t* words);
    // The service steps: their own results below, 2 always meaning "given up".
    int ZeroTorqueFlangeStep(unsigned job);  // 1 running, 0 done
    int CheckConnectionStep();               // 1 answered, 0 running
    int PotDeviationStep();                  // 1 done, 0 running
    int ReadTransmitterDataStep();           // 1 running, 0 done
    int PrepareTransmitterWriteStep();       // 0 running, 1 done
    int WriteTransmitterDataStep();          // 1 running, 0 done
    int ClearFaultHistoryStep();             // 1 running, 0 done; 2 also when refused
    int ResetMinMaxStep(int mode);           // 1 running, 0 done
    int ToggleServiceFlagStep();             // 0 running, 3 toggle answered, 1 done
    int SimulateSetpointsStep(int stop);     // 1 running or stopped, 0 given up
    int SimulateInputsStep(int stop);        // likewise
    int ReadDateTimeStep();                  // 1 running, 0 done
    int WriteDateTimeStep();                 // 1 running, 0 done

    // State of the cyclic walks (jobs 3 and 8).
    struct LiveWalkState {
        int nPhase = 0;  // job 3
        uint16_t nRegister = 0;
        int bRestart = 1;
        int bFirstCycle = 1;
        int bFirstCatalogue = 1;  // the next catalogue transfer is the first-pass one
        int bNewType = 0;
        int bSign11 = 0;
        uint16_t wStatusFlags = 0;  // register 9
        int nMailboxHalf = 0;       // job 8: 0 post the register, 1 take the value
        char16_t szOrderNumber[17] = {};
    };
    // The block job 18 sends while a simulation dialog is open (24 bytes, little-endian).
    struct SimulationBlock {
        uint32_t dwStatusWord = 0;    // PROFIBUS "ZSW 1"
        uint32_t dwFaultWord1 = 0;    // "Störmeldung 1"
        uint16_t wFaultWord2 = 0;     // "Störmeldung 2"
        uint16_t wAnalogPb = 0;       // PROFIBUS AA1: bits 0-14 raw, bit 15 simulated
        uint16_t wBinaryOutputs = 0;  // outputs 1-8, two bits each
        uint16_t wAnalogLt = 0;       // conventional AA1
        uint32_t nUnitPb = 0;
        uint32_t nUnitLt = 0;
    };
    // Step counters of the service steps (0 = begin; each returns to 0 when it ends).
    struct ServiceStepState {
        int nFlange = 0;
        int nCheck = 0;
        int nPot = 0;
        int nReadTx = 0;
        int nPrepareTx = 0;
        int nWriteTx = 0;
        int nClear = 0;
        int bClearHoldsGuard = 0;
        int nMinMax = 0;
        int nToggle = 0;
        uint32_t dwToggleRead = 0;
        int nSimSet = 0;
        int nSimIn = 0;
        int nSimRetries = 0;
        int nClockRead = 0;
        int nClockWrite = 0;
        int nCurveReplies = 0;  // job 15: accepted replies of the current block
        int bCurveBlockActive = 0;
    };
    LiveWalkState m_Live;
    SimulationBlock m_SimulationBlock;
    ServiceStepState m_Service;

    // ---- modified flag and path name, as a framework document has them (defined in
    // model/ParDocModified.cpp) ----
public:
    // Set by every view update; cleared by a successful open or save and by a new document.
    // Clearing it also takes the set as it stands as the reference for HasUnsavedChanges.
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_bModified; }
    // The set as a file would hold it differs from the reference, whatever the modified flag
    // says: a set that only went through the pages unchanged has nothing to lose.
    bool HasUnsavedChanges() const;
    // The same for a copy of the set (the one a running read will give back).
    bool HasUnsavedChanges(const DocumentState& state) const;
    // Whether the globals hold the set of `state`, as a file would hold it.
    bool HoldsSetOf(const DocumentState& state) const;
    // The one place the document's path is kept (open, save, the read command's proposal).
    void SetPathName(const QString& path) { m_strPathName = path; }

private:
    // The file image of the current set with `now` for an unset date (no view update).
    void WriteSet(plat::ArchiveWriter& ar, const QDateTime& now) const;
    static void WriteSetOf(plat::ArchiveWriter& ar, const QDateTime& now, const ParameterSet& set,
                           const VariantFlags& flags, const DataSetDate& date);
    QByteArray ContentImage() const;
    static QByteArray ContentImageOf(const DocumentState& state);
    bool m_bModified = false;
    QByteArray m_cleanImage;
    // The last open kept the set's output settings where its file holds others: the set is not
    // its file's until it is saved.
    bool m_bKeptOtherOutputs = false;
};

// Factory correction of param 98, kept where the actuator's generation keeps it.
uint8_t SetGenerationCorrection(uint8_t value);
uint8_t GetGenerationCorrection();
uint8_t GenerationCorrectionOf(const ParameterSet& set);
// Hardware faults in fault words 1 and 2.
int HasHardwareFault();
// "0x" and the value in lower-case hexadecimal, at least `digits` digits.
QString FormatHex(uint32_t value, int digits);
