#pragma once
// The document: owner of the parameter set's life cycle, the order-number decoding, the
// ".ste" file and the transfer catalogue. A plain class; the user interface reaches it
// through DocumentObserver. Communication steps are member functions defined in comm/.

#include "model/DocumentObserver.h"
#include "model/TransferParameter.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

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
    const QString& GetPathName() const { return m_strPathName; }
    QString GetTitle() const;
    // The clock the writer takes for an unset date or time (tests replace it).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // ---- text export ----
    // The 101 lines of the set into a storing archive; hint 0 to the views first.
    void ExportText(plat::ArchiveWriter& ar);
    // Creates (truncates) the file and writes the text export. 1 on success; otherwise the
    // failure is reported and 0 returned.
    int SaveDocumentAscii(const QString& path);

    // ---- transfer catalogue ----
    CTransferParameterList m_TransferList;

private:
    void ResetMembers();
    void ResetRunTimeFlags();
    void NotifySpeedSpinRange();

    DocumentObserver* m_pObserver = nullptr;
    bool m_bViewsSuppressed = false;  // set while a load is tentative
    QString m_strPathName;
    std::function<QDateTime()> m_now;

public:
    // ---- communication steps (defined in comm/ParDoc*.cpp) ----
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
    int ReadProfibusWalk();           // 1 running, 0 done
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
};

// Factory correction of param 98, kept where the actuator's generation keeps it.
uint8_t SetGenerationCorrection(uint8_t value);
uint8_t GetGenerationCorrection();
// Hardware faults in fault words 1 and 2.
int HasHardwareFault();
// "0x" and the value in lower-case hexadecimal, at least `digits` digits.
QString FormatHex(uint32_t value, int digits);
