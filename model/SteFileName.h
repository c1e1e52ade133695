#pragma once
// The proposed name of a ".ste" file from the naming settings ("STEDateinameOpt",
// "STEDateinameText", "Path"): by plant tag, works number, date, a free pattern or the name of
// a set without a file ("Unbenannt", string 19102 in the program's language), optionally with a
// letter suffix that finds a name not yet taken in the folder.

#include <QDate>
#include <QString>

struct ParameterSet;

// Naming choices (low byte of "STEDateinameOpt") and the suffix flag.
enum SteNameChoice {
    kSteNameNone = 0,
    kSteNameTag = 1,
    kSteNameWorksNumber = 2,
    kSteNameDate = 3,
    kSteNamePattern = 4
};
constexpr int kSteNameSuffixFlag = 0x100;

// The characters a file name may not hold.
bool HasForbiddenFileNameChar(const QString& text);

// Name with ".ste", without folder. Reads the settings, the set's tag and works number and
// the local date; changes nothing.
QString ProposeSteFileName();
QString ProposeSteFileName(const QDate& today);
// The same for a copy of the set.
QString ProposeSteFileName(const QDate& today, const ParameterSet& set);
