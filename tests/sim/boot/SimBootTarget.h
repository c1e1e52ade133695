#pragma once
// An actuator of the older generation with its boot switch set, as the serial bootstrap loader
// meets it, and the firmware that runs once the upload is over. A byte-stream device like
// SimActuator: feed it the program's bytes with Receive(), take its answers with Take(); it is
// served by the in-memory port (SimSerialPort) and the pseudo-terminal server (PtySimServer).
// Thread-safe (one mutex).
//
// How this target behaves where the loader's exchange alone does not pin it down:
// - Boot ROM: waits for the synchronisation byte 0x00 and answers 0xD5; other bytes are
//   ignored. After the answer it takes exactly 960 bytes as the loader image.
// - Loader: once the image is complete it writes Config::loaderText (lines ending CR LF) and
//   then the ready byte 0x11, Config::readyDelayMs later (a loader that erases a slow flash
//   first; time from plat::GetTickCount). The flash is erased at that moment.
// - Records: a length byte L and L + 4 further bytes make one record; the whole L + 5 bytes are
//   appended to the flash as they came and acknowledged with 0x11. The target knows the image
//   size from Config::imageSize (the test gives the firmware file's size): once that many
//   record bytes were acknowledged it restarts into the firmware. With imageSize 0 it stays in
//   the loader.
// - Firmware: an embedded SimActuator (Config::firmware) answers telegrams, its firmware text
//   replaced by Config::newFirmware. Register 3 under the plain access 93 is the boot switch:
//   0 while it is on, 1 once it is off (SetBootSwitch). It is held in the common bank as well,
//   because every connection handshake resets the access value of the simulated firmware.
// - Faults (Config::fault), counted since the last SetConfig:
//     WrongSyncAnswer: the first faultCount synchronisation bytes are answered with
//       wrongSyncByte (0x55) instead of 0xD5;
//     SilentSync: synchronisation bytes get no answer;
//     NoReadyByte: the loader writes its text but never the ready byte;
//     EndlessLoaderText: the loader writes its text again and again and never the ready byte
//       (once more each time a reader found nothing left);
//     SilenceAtRecord: record faultRecord (counted from 1) is stored but not acknowledged;
//     StrayByteAtRecord: strayByte goes out before the acknowledgement of record faultRecord;
//     LateAckAtRecord: the acknowledgement of record faultRecord goes out lateMs after the
//       record came (the bytes the target sends after it wait behind it);
//     HangUp: after faultByte received bytes the line hangs up for good (Disconnected());
//     PowerLoss: after faultByte received bytes the target falls silent and ignores the line,
//       the flash keeps what was written, until Reset(), which starts the boot ROM again (and
//       clears the fault, so the next run completes).
// - Direct upload (the running firmware loads new firmware without the boot switch,
//   SimBootUpload.cpp): a write of 1 or 2 to register 130 that the firmware answered starts
//   an erase of Config::eraseMs (time from plat::GetTickCount). Everything that arrives from
//   then on is buffered, as in a device with an input buffer large enough for the whole file,
//   and taken once the erase is done. Config::upload says which upload the firmware runs:
//     Classic: the ready byte 0x11 when the erase is done, then records (a length byte L and
//       L + 4 further bytes) appended to the flash and answered 0x11 each; once imageSize
//       record bytes were stored the firmware restarts with Config::newFirmware (silent for
//       restartSilentMs first; with imageSize 0 it never restarts);
//     Velor: the raw stream of the flag byte, the 9 header bytes, the total T and the records
//       (10-byte header with L in bytes 6..9, L data bytes, 2 trailing bytes) until the
//       lengths reach T. With the flag 1 the stream is unmasked by its file offset (the mask
//       of the ".vlr" form, from bytes 9..12); UploadImage() keeps the file as the target
//       read it. Once the stream is complete the following bytes are telegrams again, and
//       register 130 reads uploadResult (0xCC when a record header has no ':' in byte 0 or
//       1); until then it reads 0.
//   The gates are set through the firmware's registers: 10 (status word, bit 0x200 = control
//   not local), 208 (low byte: variant), 211..213 (Config::newFirmware, the version).
// - Faults of the direct upload (the record faults of the boot ROM keep their meaning there):
//     NakAtRecord, StrayByteAtRecord, SilenceAtRecord: record faultRecord of a classic upload
//       is answered 0x12, strayByte or nothing, faultCount times, and dropped each time; the
//       next copy is taken;
//     HangUpInStream, PowerLossInStream: as HangUp and PowerLoss, faultByte counted from the
//       first byte after the erase request.
// - Logs: every byte received and sent; the line settings of each open of the in-memory port.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerialPort.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimDevice.h"

namespace sim {

enum class BootFault {
    None,
    WrongSyncAnswer,
    SilentSync,
    NoReadyByte,
    EndlessLoaderText,
    SilenceAtRecord,
    StrayByteAtRecord,
    HangUp,
    PowerLoss,
    NakAtRecord,
    HangUpInStream,
    PowerLossInStream,
    LateAckAtRecord,
};

// Which upload the running firmware serves after an erase request.
enum class UploadKind { Classic, Velor };

const char* BootFaultName(BootFault fault);
bool ParseBootFault(const std::string& name, BootFault& fault);

constexpr uint8_t kBootSync = 0x00;
constexpr uint8_t kBootSyncAnswer = 0xD5;
constexpr uint8_t kBootReady = 0x11;
constexpr size_t kBootLoaderSize = 960;

class SimBootTarget : public SimDevice {
public:
    enum class State { Rom, LoaderImage, Records, Firmware, Off };

    struct Config {
        std::string loaderText = "BSL 1.0\r\n";
        uint32_t readyDelayMs = 0;
        size_t imageSize = 0;
        std::string newFirmware = "262000001";
        SimActuator::Config firmware = OlderGenerationFirmware();
        bool startInFirmware = false;
        bool bootSwitchOn = true;

        BootFault fault = BootFault::None;
        int faultCount = 1;
        int faultRecord = 1;
        size_t faultByte = 0;
        uint8_t wrongSyncByte = 0x55;
        uint8_t strayByte = 0x3F;
        uint32_t lateMs = 0;

        UploadKind upload = UploadKind::Classic;
        uint32_t eraseMs = 1000;
        uint32_t uploadResult = 0x55;
        uint32_t restartSilentMs = 0;
    };
    // A TORVA 5 Nimbus QUANTELOR with an older firmware, mask on.
    static SimActuator::Config OlderGenerationFirmware();
    // A running TORVA VELOR QUANTELOR ready for a direct upload: version, status word 0 and
    // variant 0x34 in register 208.
    static Config VelorDirect(const std::string& version = "318000123");
    // A running TORVA 5 Nimbus for a classic direct upload of `imageSize` record bytes.
    static Config ClassicDirect(size_t imageSize, const std::string& version = "262000001");

    SimBootTarget();
    explicit SimBootTarget(Config config);

    // Replaces the configuration and starts afresh (boot ROM, or the firmware); logs are kept.
    void SetConfig(Config config);
    // The RESET button: power comes back and the boot ROM waits for its synchronisation byte.
    void Reset();
    void SetBootSwitch(bool on);

    void Receive(const uint8_t* data, size_t n) override;
    size_t Take(uint8_t* out, size_t max) override;
    bool Disconnected() const override;
    void PortOpened() override;
    void LineConfigured(const plat::SerialLine& line) override;

    State CurrentState() const;
    std::vector<uint8_t> Flash() const;
    std::vector<uint8_t> LoaderImage() const;
    std::vector<uint8_t> ReceivedBytes() const;
    std::vector<uint8_t> SentBytes() const;
    // The line settings of each open of the in-memory port (the last ones configured).
    std::vector<plat::SerialLine> Lines() const;
    int RecordsStored() const;
    // Direct upload: the flag byte (-1 before it came) and the file as the target read it.
    int UploadFlag() const;
    std::vector<uint8_t> UploadImage() const;
    bool Uploading() const;
    std::shared_ptr<SimActuator> Firmware() const { return m_firmware; }

private:
    void ReceiveByte(uint8_t b);
    void Send(uint8_t b);
    // Sends `b` `delayMs` from now; what is sent after it waits behind it.
    void SendLate(uint8_t b, uint32_t delayMs);
    // Moves the late bytes whose time has come to the output.
    void ReleaseLate();
    void SendText(const std::string& text);
    void StartFirmware();
    // Direct upload (SimBootUpload.cpp).
    enum class Upload { None, Erasing, ClassicRecords, VelorStream };
    void WatchForErase();
    void ReceiveUploadByte(uint8_t b);
    void PumpUpload();
    void ClassicUploadByte(uint8_t b);
    bool VelorUploadByte(uint8_t b);
    BootFault ActiveFault() const;

    mutable std::mutex m_mutex;
    Config m_config;
    State m_state = State::Rom;
    std::shared_ptr<SimActuator> m_firmware;
    std::deque<uint8_t> m_out;
    std::deque<std::pair<uint32_t, uint8_t>> m_late;  // due tick, byte
    std::vector<uint8_t> m_flash;
    std::vector<uint8_t> m_loader;
    std::vector<uint8_t> m_record;
    std::vector<uint8_t> m_received;
    std::vector<uint8_t> m_sent;
    std::vector<plat::SerialLine> m_lines;
    size_t m_receivedSinceConfig = 0;
    size_t m_recordBytes = 0;
    int m_records = 0;
    int m_syncAnswers = 0;
    bool m_hungUp = false;
    bool m_faultCleared = false;
    bool m_endlessText = false;
    bool m_endlessPause = false;

    Upload m_upload = Upload::None;
    size_t m_firmwareRequests = 0;
    uint32_t m_eraseStart = 0;
    uint32_t m_silentFrom = 0;
    bool m_silentRestart = false;
    size_t m_streamBytes = 0;
    std::deque<uint8_t> m_pending;
    int m_faultHits = 0;
    int m_uploadFlag = -1;
    std::vector<uint8_t> m_image;
    size_t m_nextRecord = 0;
    size_t m_recordEnd = 0;
    uint64_t m_sum = 0;
    bool m_badRecord = false;
};

}  // namespace sim
