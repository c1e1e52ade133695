#include "app/CommandLine.h"

#include <QDir>
#include <algorithm>

#include "platform/RegistryAcc.h"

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

// The folder text behind the "-" at `dash`, made the working folder; the setting when that
// fails.
QString FolderOrSetting(const QString& text, qsizetype dash, StartupEnvironment& env) {
    const QString folder = TrimRight(text.mid(dash + 1));
    if (!folder.isEmpty() && env.ChangeDirectory(folder)) return folder;
    return env.PruefstandPfad();
}

// The port number at the start of `text`: leading blanks skipped, an optional "+", then the
// digits up to the first other character. -1 when there is no digit or the number is too big
// for a port.
int ParsePortNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == u'+') ++i;
    int value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        any = true;
        value = std::min(value * 10 + (text[i].unicode() - u'0'), 100000);
    }
    return any ? value : -1;
}

QString FirstWord(const QString& text) {
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && !IsBlank(t[n])) ++n;
    return t.left(n);
}

}  // namespace

bool SystemStartupEnvironment::ChangeDirectory(const QString& folder) {
    return QDir::setCurrent(folder);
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
    if (const qsizetype p = up.indexOf(kTestBench); p >= 0) {
        o.bTestBench = 1;
        const qsizetype dash = up.indexOf(u'-', p + 1);
        o.strTestBenchFolder = dash >= 0 ? FolderOrSetting(text, dash, env) : env.PruefstandPfad();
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
        const qsizetype c = up.indexOf(kComPort, q + 1);
        if (c < 0) {
            o.strTestBenchFolder = env.PruefstandPfad();
        } else {
            const qsizetype behind = c + kComPort.size();
            const qsizetype dash = up.indexOf(u'-', behind);
            if (dash < 0) {
                o.strPortText = FirstWord(text.mid(behind));
                const int port = ParsePortNumber(text.mid(behind));
                // Only a number that is a port: cutting 300 to its low byte would talk to COM 44.
                if (port >= 1 && port <= 255) {
                    o.bPortGiven = true;
                    o.nComPort = static_cast<uint8_t>(port);
                    o.nComType = 1;
                } else {
                    o.bPortInvalid = true;
                }
                o.strTestBenchFolder = env.PruefstandPfad();
            } else {
                o.strTestBenchFolder = FolderOrSetting(text, dash, env);
            }
            o.strTestBenchFolder2 = env.PruefstandPfad2();
        }
        o.bFoldersSet = true;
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
    bool ok = false;
    const int port = value.trimmed().toInt(&ok, 10);
    if (ok && port >= 1 && port <= 255) {
        o.bPortGiven = true;
        o.nComPort = static_cast<uint8_t>(port);
        o.nComType = 1;
    } else {
        o.bPortInvalid = true;
        o.strPortText = value;
    }
}
