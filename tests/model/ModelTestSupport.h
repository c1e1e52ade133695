#pragma once
// Shared setup of the model tests: zeroed globals as at program start, a document, and an
// observer that records what the document asked of the user interface.

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/DocumentObserver.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

class RecordingObserver : public DocumentObserver {
public:
    void UpdateAllViews(int hint) override { hints.push_back(hint); }
    void SetSpeedSpinRange(int lower, int step, int upper) override { spins.emplace_back(lower, step, upper); }
    void OnParameterGlobalsReset() override { ++resets; }
    std::vector<int> hints;
    std::vector<std::tuple<int, int, int>> spins;
    int resets = 0;
};

inline void ZeroModelGlobals() {
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    g_DataSetDate = DataSetDate{};
    g_LiveValues = LiveValues{};
    g_bCyclicUpdate = 0;
}

inline void SetOrderNumber(const char* text) {
    const QString s = QString::fromLatin1(text);
    std::fill(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), u'\0');
    for (qsizetype i = 0; i < s.size() && i < 16; ++i) g_ParameterSet.szOrderNumber[i] = s.at(i).unicode();
}

inline void SetFirmware(const char* text) {
    std::fill(std::begin(g_ParameterSet.szFirmwareVersion), std::end(g_ParameterSet.szFirmwareVersion), u'\0');
    for (int i = 0; text[i] && i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(text[i]);
}

inline QString Text(const char16_t* chars) {
    return QString::fromUtf16(chars);
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeroModelGlobals();
        doc = std::make_unique<CParDoc>();
        doc->SetObserver(&observer);
    }
    RecordingObserver observer;
    std::unique_ptr<CParDoc> doc;
};

// An order number from a base with single positions changed. The base: rotary 'A', newer
// generation, open-close '0', size '1', speed letter 'A', supply 'A', advanced variant '5'.
inline std::string Order(std::initializer_list<std::pair<int, char>> edits, const char* base = "8QA70100AA005AA1") {
    std::string s = base;
    for (auto [pos, c] : edits) s[size_t(pos)] = c;
    return s;
}
