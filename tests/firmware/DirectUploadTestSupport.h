#pragma once
// A recorder for the direct upload's reports, firmware files for it, and the telegrams and
// stream bytes the boot target must see.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "comm/ComIoFW.h"
#include "firmware/DirectUploadSequence.h"
#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareTestSupport.h"
#include "firmware/FwProtocol.h"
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
