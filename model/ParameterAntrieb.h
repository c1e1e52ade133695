#pragma once
// One actuator's parameter set read from a ".ste" file into a record of its own, for the
// batch conversion to text: the open document, its views and the parameter globals stay
// untouched. The record is read through the same field table as the document's loader.

#include <QString>
#include <functional>
#include <vector>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

class CParameterAntrieb {
public:
    // What became of one source file.
    enum class ReadResult { Valid, Unreadable, Truncated, Implausible };
    enum class WriteResult { Written, NotValid, Failed };

    CParameterAntrieb();
    virtual ~CParameterAntrieb() = default;

    void ResetRecord();
    // Reads the file into the record and judges it. A file that cannot be opened or ends
    // early leaves the record invalid, so no text file is written for it.
    ReadResult ReadSteFile(const QString& path);
    // Writes the 101 text lines when the record is valid; creates (truncates) the file.
    WriteResult WriteAsciiFile(const QString& path) const;

    int bValid = 0;
    ParameterSet m_Set{};
    VariantFlags m_Flags{};
    DataSetDate m_Date{};

private:
    bool Plausible() const;
};

// The outcome of a batch: how many text files were written and which sources failed.
struct BatchConversionReport {
    struct Failure {
        QString source;
        QString target;
        CParameterAntrieb::ReadResult read = CParameterAntrieb::ReadResult::Valid;
        bool writeFailed = false;
        // The target was written from an earlier source of this run ("x.ste" and "x.STE" both
        // give "x.txt"): this source is neither read nor written.
        bool targetTaken = false;
    };
    int converted = 0;
    std::vector<Failure> failures;
};

// The batch loop: for i = 1, 2, ... while source(i) is not empty, read source(i) and write
// target(i). A failed file never stops the batch. No target is written twice in one run: the
// later source of a clash is a failure (targetTaken). A text file left by an earlier run is
// replaced.
BatchConversionReport ConvertSteFiles(const std::function<QString(int)>& source,
                                      const std::function<QString(int)>& target);

// Every "*.ste" file of a folder (any letter case), by name in the platform's order.
QStringList FindSteFiles(const QString& folder);
