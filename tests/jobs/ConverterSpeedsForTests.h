#pragma once
// Converter rows for the comparison tests, made up for them (the real list is the maker's
// product data): the small converter drives A and B, 750 W up to C modulating and up to D
// open-close, 1.5 kW and more every range. Installed for the life of the object.

#include "model/ConverterSpeeds.h"

class TestConverterSpeeds {
public:
    TestConverterSpeeds() { SetConverterSpeedTable(kRows); }
    ~TestConverterSpeeds() { SetConverterSpeedTable({}); }
    TestConverterSpeeds(const TestConverterSpeeds&) = delete;
    TestConverterSpeeds& operator=(const TestConverterSpeeds&) = delete;

private:
    static constexpr ConverterSpeedRow kRows[] = {
        {25, -1, u"AB"},     {75, 1, u"ABC"},     {75, 0, u"ABCD"},    {150, -1, u"ABCDE"},
        {300, -1, u"ABCDE"}, {500, -1, u"ABCDE"}, {550, -1, u"ABCDE"},
    };
};
