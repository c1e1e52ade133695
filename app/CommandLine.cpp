#include "app/CommandLine.h"

#include <QDir>
#include <utility>

#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"

namespace {

const QString kTestBench = QStringLiteral("-PRUEFSTAND");
const QString kServiceMode = QStringLiteral("-SERVICETORVA");
const QString kUpdateBoot = QStringLiteral("-UPDATEBOOT");
const QString kTestBenchLabview = QStringLiteral("-PRUEFSTANDLABVIEW");
const QString kComPort = QStringLiteral("-COMPORT=");

// Upper-cased character by character, so every position in the copy is the same position in
// the text as typed (QString::toUpper would turn one "ß" into "SS").
QString UpperCopy(const QString& text) {
    QString up = text;
    for (QChar& c : up) c = c.toUpper();
    return up;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString TrimRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return text.left(n);
}

// The folder text behind the "-" at `dash`, made the working folder; empty when that fails.
// A relative folder is kept as the absolute folder it named: later paths must not depend on
// the working folder it has become.
QString CommandLineFolder(const QString& text, qsizetype dash, StartupEnvironment& env) {
    const QString folder = TrimRight(text.mid(dash + 1));
    if (folder.isEmpty() || !env.ChangeDirectory(folder)) return {};
    return QDir::isAbsolutePath(folder) ? folder : env.CurrentDirectory();
}

QString FolderOrSetting(const QString& text, qsizetype dash, StartupEnvironment& env) {
    const QString folder = CommandLineFolder(text, dash, env);
    return folder.isEmpty() ? env.PruefstandPfad() : folder;
}

// Where the first word of `text` starts and ends (blanks before it skipped).
std::pair<qsizetype, qsizetype> FirstWordSpan(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    qsizetype end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return {start, end};
}

// The first argument that is neither a switch nor part of the text that was taken (a folder
// running to the end from `takenFrom`, the port word [portStart, portEnd)); empty when none.
QString StrayArgument(const QStringList& arguments, qsizetype takenFrom, qsizetype portStart, qsizetype portEnd) {
    qsizetype pos = 0;
    for (const QString& a : arguments) {
        const qsizetype start = pos;
        pos += a.size() + 1;  // the blank that joins it to the next one
        if (a.isEmpty() || a.startsWith(u'-')) continue;
        if (takenFrom >= 0 && start >= takenFrom) continue;
        if (start >= portStart && start + a.size() <= portEnd) continue;
        return a;
    }
    return {};
}

}  // namespace

bool SystemStartupEnvironment::ChangeDirectory(const QString& folder) {
    return QDir::setCurrent(folder);
}

QString SystemStartupEnvironment::CurrentDirectory() {
    return QDir::currentPath();
}

QString SystemStartupEnvironment::PruefstandPfad() {
    return CRegistryAcc::GetPruefstandPfad();
}

QString SystemStartupEnvironment::PruefstandPfad2() {
    return CRegistryAcc::GetPruefstandPfad2();
}

QString JoinCommandLine(const QStringList& arguments) {
    return arguments.join(u' ');
}

StartupOptions ParseCommandLine(const QStringList& arguments, StartupEnvironment& env) {
    StartupOptions o;
    const QString text = JoinCommandLine(arguments);
    const QString up = UpperCopy(text);

    // Test-bench mode, with an optional working folder after the next "-".
    QString commandLineFolder;  // the folder of this step, when it could be entered
    qsizetype folderDash = -1;
    if (const qsizetype p = up.indexOf(kTestBench); p >= 0) {
        o.bTestBench = 1;
        folderDash = up.indexOf(u'-', p + 1);
        if (folderDash >= 0) commandLineFolder = CommandLineFolder(text, folderDash, env);
        o.strTestBenchFolder = commandLineFolder.isEmpty() ? env.PruefstandPfad() : commandLineFolder;
        o.strTestBenchFolder2 = env.PruefstandPfad2();
        o.bFoldersSet = true;
    }

    if (up.contains(kServiceMode)) {
        o.bServiceMode = 1;
        o.bTestBench = 0;
    }

    o.bUpdateBoot = up.contains(kUpdateBoot) ? 1 : 0;

    // The unattended test bench, with an optional port or working folder. (Coming after the
    // service switch, it turns test-bench mode on again even in service mode.)
    if (const qsizetype q = up.indexOf(kTestBenchLabview); q >= 0) {
        o.bTestBench = 1;
        o.bTestBenchLabview = 1;
        // What of the text was taken, so anything else can be refused as stray.
        qsizetype takenFrom = -1;
        qsizetype portStart = -1;
        qsizetype portEnd = -1;
        const qsizetype c = up.indexOf(kComPort, q + 1);
        if (c < 0) {
            // A folder the caller named wins over the setting for this run.
            o.strTestBenchFolder = commandLineFolder.isEmpty() ? env.PruefstandPfad() : commandLineFolder;
            if (folderDash >= 0) takenFrom = folderDash;
        } else {
            const qsizetype behind = c + kComPort.size();
            const qsizetype dash = up.indexOf(u'-', behind);
            if (dash < 0) {
                const auto [start, end] = FirstWordSpan(text.mid(behind));
                portStart = behind + start;
                portEnd = behind + end;
                o.strPortText = text.mid(portStart, portEnd - portStart);
                // One rule for the port on the command line and in the settings: a whole
                // number from 1 to 255 (cutting 300 to its low byte would talk to COM 44).
                if (const int port = plat::ComPortFromText(o.strPortText)) {
                    o.bPortGiven = true;
                    o.nComPort = static_cast<uint8_t>(port);
                    o.nComType = 1;
                } else {
                    o.bPortInvalid = true;
                }
                o.strTestBenchFolder = env.PruefstandPfad();
            } else {
                o.strTestBenchFolder = FolderOrSetting(text, dash, env);
                takenFrom = dash;
            }
            o.strTestBenchFolder2 = env.PruefstandPfad2();
        }
        o.bFoldersSet = true;
        // Nobody reads the set from a file in this mode: any other word is a mistake of the
        // caller, not a file to open.
        o.strStrayArgument = StrayArgument(arguments, takenFrom, portStart, portEnd);
        return o;
    }

    for (const QString& a : arguments) {
        if (!a.isEmpty() && !a.startsWith(u'-')) {
            o.strFileToOpen = a;
            break;
        }
    }
    return o;
}

void ApplyRunOnlyPort(StartupOptions& o, const QString& value) {
    if (value.isNull() || o.bPortGiven || o.bPortInvalid) return;
    const int port = plat::ComPortFromText(value);
    if (port != 0) {
        o.bPortGiven = true;
        o.nComPort = static_cast<uint8_t>(port);
        o.nComType = 1;
    } else {
        o.bPortInvalid = true;
        o.strPortText = value;
    }
}
