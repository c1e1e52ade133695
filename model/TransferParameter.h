#pragma once
// The transfer-parameter catalogue: which actuator parameters are exchanged one at a time,
// how wide each is, where its value lives, from which firmware number on and in which kinds
// of transfer. The communication sequences set a filter and walk the matching entries.

#include <QString>
#include <cstdint>
#include <vector>

// A reference to the member that holds a parameter's value, with the member's width, so a
// received value never writes beyond it.
struct TransferValueRef {
    void* p = nullptr;
    uint8_t width = 0;
};
template <typename T>
TransferValueRef TransferRef(T& member) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "8-, 16- or 32-bit member");
    return TransferValueRef{&member, uint8_t(sizeof(T))};
}

// Transfer kinds.
enum : uint16_t {
    kTransferReadAll = 1,
    kTransferWriteAll = 2,
    kTransferCyclic = 3,
    kTransferCyclicFirst = 4,
};

// Type codes.
enum : int32_t {
    kTransferU8 = 1,
    kTransferU16 = 2,
    kTransferU32 = 3,  // any code other than 1, 2, 4
    kTransferS16 = 4,
};

struct CTransferParameter {
    uint16_t number = 0;
    TransferValueRef value;
    int64_t thresholdA = 0;  // basic variant: lowest firmware number; 0 = never
    int64_t thresholdB = 0;  // advanced variant
    int32_t type = kTransferU32;
    int32_t count = 1;
    int32_t bReadB = 0;
    int32_t bWriteB = 0;
    int32_t bReadA = 0;
    int32_t bWriteA = 0;
    int32_t level = 7;
    std::vector<uint16_t> kinds;

    // The member's value by the entry's type (8-bit, 16-bit, signed 16-bit or 32-bit).
    int64_t GetValue() const;
    // Stores a received value: 8 bits for type 1, 16 for types 2 and 4, 32 otherwise, but
    // never more than the member holds.
    void SetValue(uint32_t v);
};

class CTransferParameterList {
public:
    // Appends one entry; note the order of the four flags.
    void Add(uint16_t number, int32_t type, TransferValueRef value, int32_t count, int64_t thresholdA,
             int64_t thresholdB, int32_t bReadA, int32_t bWriteA, int32_t bReadB, int32_t bWriteB, int32_t level,
             const QString& kinds);

    // Walks the entries matching nKind, nFirmware and bAdvanced; the result is pCurrent
    // (nullptr when the walk is finished).
    void FindFirst();
    void FindNext();

    const std::vector<CTransferParameter>& Entries() const { return m_entries; }
    size_t GetCount() const { return m_entries.size(); }
    void RemoveAll();

    int32_t nKind = 0;
    int64_t nFirmware = 0;
    int32_t bAdvanced = 0;
    CTransferParameter* pCurrent = nullptr;
    void* pLiveBlock = nullptr;

private:
    void SearchFrom(size_t index);
    bool Matches(CTransferParameter& entry) const;

    std::vector<CTransferParameter> m_entries;
};

// Builds the program's catalogue (183 entries) into an empty list.
void BuildTransferCatalogue(CTransferParameterList& list);
