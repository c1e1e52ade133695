#pragma once
// The start-up command line. Switches are found by a plain substring search in an
// upper-cased copy of the whole argument text (so "-pruefstand" counts, and "-PRUEFSTAND" is
// also found inside "-PRUEFSTANDLABVIEW"); folder and file names are taken from the text as
// typed, because paths here are case-sensitive. Only "-" starts a switch: an argument that
// does not begin with "-" is the ".ste" file to open ("/" begins a path), except in the
// unattended test bench, which opens no file.
//
// Everything the parse touches outside itself (changing the working folder, the two folder
// settings) goes through StartupEnvironment, so the parse is tested with a table of cases.

#include <QString>
#include <QStringList>
#include <cstdint>

class StartupEnvironment {
public:
    virtual ~StartupEnvironment() = default;
    // Makes `folder` the working folder; false when that is not possible.
    virtual bool ChangeDirectory(const QString& folder) = 0;
    // The working folder, absolute.
    virtual QString CurrentDirectory() = 0;
    // The settings "PruefstandPfad" and "PruefstandPfad2".
    virtual QString PruefstandPfad() = 0;
    virtual QString PruefstandPfad2() = 0;
};

// The environment of the running program: QDir::setCurrent and CRegistryAcc.
class SystemStartupEnvironment : public StartupEnvironment {
public:
    bool ChangeDirectory(const QString& folder) override;
    QString CurrentDirectory() override;
    QString PruefstandPfad() override;
    QString PruefstandPfad2() override;
};

struct StartupOptions {
    int bTestBench = 0;
    int bTestBenchLabview = 0;
    int bServiceMode = 0;
    int bUpdateBoot = 0;

    // Set by "-COMPORT=<n>" behind "-PRUEFSTANDLABVIEW": port n of kind 1 (built-in or USB).
    bool bPortGiven = false;
    uint8_t nComPort = 0;
    int nComType = 0;
    // "-COMPORT=" named no usable port (not a whole number from 1 to 255): nothing was taken.
    bool bPortInvalid = false;
    QString strPortText;  // the word behind "-COMPORT=", for the message

    // The test-bench folders, decided only in test-bench mode. A folder the command line
    // named (and that could be entered) wins over the setting "PruefstandPfad" for the run;
    // a relative one is made absolute.
    bool bFoldersSet = false;
    QString strTestBenchFolder;
    QString strTestBenchFolder2;

    // The first argument that is no switch: the document to open (never in the unattended
    // test bench).
    QString strFileToOpen;
    // Unattended test bench: the first argument that is neither a switch, nor the port, nor
    // part of the folder. The run is refused (bad command line).
    QString strStrayArgument;
};

// The arguments behind the program name joined with single blanks: the text the switches
// are searched in.
QString JoinCommandLine(const QStringList& arguments);

// The arguments behind the program name (without it).
StartupOptions ParseCommandLine(const QStringList& arguments, StartupEnvironment& env);

// The port of the environment variable COMTORVA_PORT, when set and the command line named
// none: taken for this run only, like "-COMPORT=" (the settings keep their own port). A value
// that is not a number from 1 to 255 marks the port invalid.
void ApplyRunOnlyPort(StartupOptions& options, const QString& value);
