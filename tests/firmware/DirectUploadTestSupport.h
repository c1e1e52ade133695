#pragma once
// A recorder for the direct upload's reports, firmware files for it, and the telegrams and
// stream bytes the boot target must see.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "firmware/DirectUploadSequence.h"
#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareTestSupport.h"
#include "firmware/FwProtocol.h"
#include "link/ComIoFW.h"
#include "platform/Strings.h"
#include "sim/boot/SimBootTarget.h"

namespace du_test {

using Bytes = std::vector<uint8_t>;

struct StepLine {
    unsigned id;
    QString text;
    int image;
    bool operator==(const StepLine& o) const { return id == o.id && text == o.text && image == o.image; }
};

class Recorder : public DirectUploadReport {
public:
    void ClearSteps() override { lines.clear(); }
    void AddStep(unsigned textId) override { Add({textId, QString(), 0}); }
    void AddStepText(unsigned textId, const QString& text, int image) override {
        Add({textId, text, image == 1 || image == 2 ? image : 0});
    }
    void SetStepState(int image) override {
        if (!lines.empty()) lines.back().image = image == 1 || image == 2 ? image : 0;
    }
    void SetProgress(uint64_t part, uint64_t whole) override {
        lastPart = part;
        lastWhole = whole;
        if (onProgress) onProgress();
    }
    void ShowStatus(int code) override { statuses.push_back(code); }
    void EnableCancel(bool enable) override { cancelEnabled.push_back(enable); }
    bool AskYesNo(unsigned textId) override {
        asked.push_back(textId);
        return answerYes;
    }

    std::vector<unsigned> Ids() const {
        std::vector<unsigned> ids;
        for (const StepLine& l : lines) ids.push_back(l.id);
        return ids;
    }
    bool Has(unsigned id) const {
        for (const StepLine& l : lines)
            if (l.id == id) return true;
        return false;
    }
    // The step list as a user reads it.
    QString Text() const {
        QString out;
        for (const StepLine& l : lines) {
            QString s = plat::LoadResString(l.id);
            s.replace(QStringLiteral("%s"), l.text).replace(QStringLiteral("%d"), l.text);
            out += QString::number(l.image) + u' ' + s + u'\n';
        }
        return out;
    }

    std::vector<StepLine> lines;
    std::vector<int> statuses;
    std::vector<bool> cancelEnabled;
    std::vector<unsigned> asked;
    bool answerYes = false;
    uint64_t lastPart = 0, lastWhole = 0;
    // Runs after a line was added (a test sets the cancel flag there).
    std::function<void(const StepLine&)> onLine;
    std::function<void()> onProgress;

private:
    void Add(const StepLine& line) {
        lines.push_back(line);
        if (onLine) onLine(line);
    }
};

// A VELOR container whose record headers start with ':' and whose data run through all byte
// values; `sizes` are the record lengths.
inline QByteArray VelorFile(const std::vector<int>& sizes) {
    std::vector<QByteArray> records;
    int seed = 0;
    for (int size : sizes) {
        QByteArray r;
        for (int i = 0; i < size; ++i) r.append(char((seed++ * 7 + i / 256) & 0xFF));
        records.push_back(r);
    }
    QByteArray file = fw_test::Container(records);
    for (const qsizetype at : FirmwareRecordOffsets(file)) file[at] = ':';
    return file;
}

// Older-generation records: a length byte L and L + 4 further bytes each.
inline QByteArray ClassicFile(const std::vector<int>& lengths) {
    QByteArray file;
    int seed = 0;
    for (int length : lengths) {
        file.append(char(length));
        for (int i = 0; i < length + 4; ++i) file.append(char((seed++ * 13) & 0xFF));
    }
    return file;
}

inline QByteArray Masked(QByteArray file) {
    MaskVlrContainer(file);
    return file;
}

inline void Append(Bytes& out, const QByteArray& data) {
    out.insert(out.end(), data.begin(), data.end());
}

// The requests of a connection, masked with the actuator's mask once it handed one out.
class Telegrams {
public:
    explicit Telegrams(const std::array<uint8_t, 12>& mask, bool masked) : m_mask(mask), m_masked(masked) {}
    Telegrams& Write(Bytes& out, uint16_t reg, uint32_t value) { return Add(out, reg, value, CFwProtocol::kWrite); }
    Telegrams& Read(Bytes& out, uint16_t reg) { return Add(out, reg, 0, CFwProtocol::kRead); }

private:
    Telegrams& Add(Bytes& out, uint16_t reg, uint32_t value, uint16_t kind) {
        const auto r = CFwProtocol::BuildRequest(reg, value, kind, m_masked, m_mask);
        out.insert(out.end(), r.begin(), r.end());
        return *this;
    }
    std::array<uint8_t, 12> m_mask;
    bool m_masked;
};

// Whether the firmware was asked to erase (register 130 written).
inline bool EraseRequested(const sim::SimBootTarget& target) {
    for (const sim::RequestRecord& r : target.Firmware()->Requests())
        if (r.command == 0x2000 && r.number == 130) return true;
    return false;
}

}  // namespace du_test

namespace du_test {

// The wire floor of a paced upload: every byte both ways at 11 bits (8E1), plus the fixed
// waits: the input drained after the open (one silent read of the link, 3 ms + 500 ms), 1 ms
// after each telegram exchange, and for VELOR the 500 ms before the result, for the classic
// upload the target's erase.
constexpr double kDrainAfterOpenMs = 503.0;
inline double ByteMs(double baud) {
    return 11000.0 / baud;
}

// A VELOR container of exactly `size` bytes in records of at most 8 kB.
inline QByteArray VelorFileOfSize(int size) {
    std::vector<int> sizes;
    int data = size - 13;
    while (data > 0) {
        const int record = std::min(8192, data - 12);
        sizes.push_back(record);
        data -= record + 12;
    }
    return VelorFile(sizes);
}

// Classic records of 260 bytes (L = 255) and one shorter one, `size` bytes in all.
inline QByteArray ClassicFileOfSize(int size) {
    std::vector<int> lengths(size_t(size / 260), 255);
    if (size % 260 >= 5) lengths.push_back(size % 260 - 5);
    return ClassicFile(lengths);
}

inline double VelorFloorMs(qsizetype fileSize) {
    const int telegrams = 12;  // 11 before the stream, the result
    return double(telegrams * 28 + 1 + fileSize) * ByteMs(9600) + kDrainAfterOpenMs + telegrams +
           CDirectUploadSequence::kResultWaitMs;
}

inline double ClassicFloorMs(const QByteArray& file, uint32_t eraseMs) {
    qsizetype records = 0;
    for (qsizetype at = 0; at < file.size(); at += uint8_t(file[at]) + 5) ++records;
    const int before = 9, after = 1;  // telegrams at 9600 before the erase, at 38400 at the end
    return before * 28 * ByteMs(9600) + eraseMs + double(1 + file.size() + records + after * 28) * ByteMs(38400) +
           kDrainAfterOpenMs + before + after;
}

}  // namespace du_test
