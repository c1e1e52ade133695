/*
 * Table-driven tests pin down how ParseCommandLine turns start-up switches into StartupOptions,
 * and how ApplyRunOnlyPort fills in a port from a separate value when the command line named none.
 * A fake environment stands in for the file system: it records every working-folder change the
 * parser tries and answers from a fixed set of folders. Each case gets a fresh fake, so the
 * recorded changes start empty and the working folder starts at /home/tech. The cases fix the
 * expected flags, ports, test-bench folders, stray words and file names for each mix of switches.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "app/CommandLine.h"

namespace startup_command_line_test {

namespace {

// Returned by the fake as the two stored test-bench folders. They are not in the fake's set of
// existing folders, so a change to them could never succeed. folder1 falls back to kSetting1 when
// no folder is given or the given one is missing. folder2 is kSetting2 whenever folders are set.
const QString kSetting1 = QStringLiteral("N:\\FE\\Pruefprot\\COM-TORVA Dateien");
const QString kSetting2 = QStringLiteral("P:\\Pruefprot\\COM-TORVA Dateien");

// Folders that "exist"; records every change of the working folder.
class FakeEnvironment : public StartupEnvironment {
public:
    // Only these exact absolute paths count as existing. The set includes a path with a non-ASCII
    // letter and one with a hyphen and a blank, to test how the parser slices folder text.
    QSet<QString> existing{QStringLiteral("/data/Bench"), QStringLiteral("/data/Straße"),
                           QStringLiteral("/srv/COM-TORVA Dateien"), QStringLiteral("/home/tech/Bench")};
    // Holds every folder passed to ChangeDirectory, failed ones included and in call order. It is
    // compared against Case::changes.
    QStringList changes;
    // Relative names are resolved against this. For example, "Bench" becomes "/home/tech/Bench",
    // which exists, so the change succeeds and current moves there.
    QString current = QStringLiteral("/home/tech");

    // The folder is recorded before the existence check, so failed attempts are recorded too.
    // Nothing is trimmed or normalised: "/data/Bench -UPDATEBOOT" is looked up as written and
    // fails, and current stays unchanged.
    bool ChangeDirectory(const QString& folder) override {
        changes << folder;
        const QString absolute = folder.startsWith(u'/') ? folder : current + u'/' + folder;
        if (!existing.contains(absolute)) return false;
        current = absolute;
        return true;
    }
    QString CurrentDirectory() override { return current; }
    QString PruefstandPfad() override { return kSetting1; }
    QString PruefstandPfad2() override { return kSetting2; }
};

// One row of expected results. port is only checked when portGiven is set. folder1 is the folder
// actually reached, given as an absolute path.
struct Case {
    const char* name;
    QStringList args;
    int testBench, labview, service, updateBoot;
    bool portGiven;
    int port;
    bool portInvalid;
    bool foldersSet;
    QString folder1, folder2;
    QStringList changes;  // working-folder changes tried, in order
    QString file;
};

}  // namespace

TEST(StartupCommandLine, EveryCaseOfTheSwitches) {
    // Folder text after a folder switch runs to the end of the arguments, joined with blanks. So
    // "-/data/Bench -UPDATEBOOT" tries "/data/Bench -UPDATEBOOT", which fails, and folder1 falls
    // back to kSetting1, while updateBoot is still set. Trailing blanks are dropped before the
    // change is tried. A "COMPORT=..." word is first tried as a folder. If a real folder follows
    // it, that folder replaces the port, so portGiven becomes false.
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0, 0, false, 0, false, false, {}, {}, {}, {}},
        {"test bench, lower case, folder as typed",
         {"-pruefstand", "-/data/Bench"},
         1,
         0,
         0,
         0,
         false,
         0,
         false,
         true,
         "/data/Bench",
         kSetting2,
         {"/data/Bench"},
         {}},
        {"test bench, missing folder",
         {"-PRUEFSTAND", "-/data/none"},
         1,
         0,
         0,
         0,
         false,
         0,
         false,
         true,
         kSetting1,
         kSetting2,
         {"/data/none"},
         {}},
        {"folder text runs to the end",
         {"-PRUEFSTAND", "-/data/Bench", "-UPDATEBOOT"},
         1,
         0,
         0,
         1,
         false,
         0,
         false,
         true,
         kSetting1,
         kSetting2,
         {"/data/Bench -UPDATEBOOT"},
         {}},
        {"folder with a hyphen and a blank",
         {"-PRUEFSTAND", "-/srv/COM-TORVA Dateien  "},
         1,
         0,
         0,
         0,
         false,
         0,
         false,
         true,
         "/srv/COM-TORVA Dateien",
         kSetting2,
         {"/srv/COM-TORVA Dateien"},
         {}},
        {"folder with sharp s keeps its positions",
         {"-PRUEFSTAND", "-/data/Straße"},
         1,
         0,
         0,
         0,
         false,
         0,
         false,
         true,
         "/data/Straße",
         kSetting2,
         {"/data/Straße"},
         {}},
        {"test bench alone", {"-PRUEFSTAND"}, 1, 0, 0, 0, false, 0, false, true, kSetting1, kSetting2, {}, {}},
        {"service wins over test bench",
         {"-SERVICETORVA", "-PRUEFSTAND"},
         0,
         0,
         1,
         0,
         false,
         0,
         false,
         true,
         kSetting1,
         kSetting2,
         {},
         {}},
        {"unattended comes after service",
         {"-SERVICETORVA", "-PRUEFSTANDLABVIEW"},
         1,
         1,
         1,
         0,
         false,
         0,
         false,
         true,
         kSetting1,
         kSetting2,
         {},
         {}},
        {"unattended with port",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5"},
         1,
         1,
         0,
         0,
         true,
         5,
         false,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT=5"},
         {}},
        {"port in lower case, largest port",
         {"-pruefstandlabview", "-comport=255"},
         1,
         1,
         0,
         0,
         true,
         255,
         false,
         true,
         kSetting1,
         kSetting2,
         {"comport=255"},
         {}},
        {"port must be a whole number",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=12abc"},
         1,
         1,
         0,
         0,
         false,
         0,
         true,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT=12abc"},
         {}},
        {"port 300 is no port",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=300"},
         1,
         1,
         0,
         0,
         false,
         0,
         true,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT=300"},
         {}},
        {"port x is no port",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=x"},
         1,
         1,
         0,
         0,
         false,
         0,
         true,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT=x"},
         {}},
        {"a folder behind the port replaces it",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "-/data/Bench"},
         1,
         1,
         0,
         0,
         false,
         0,
         false,
         true,
         "/data/Bench",
         kSetting2,
         {"COMPORT=5 -/data/Bench", "/data/Bench"},
         {}},
        {"unattended without port: the folder of the command line wins",
         {"-PRUEFSTANDLABVIEW", "-/data/Bench"},
         1,
         1,
         0,
         0,
         false,
         0,
         false,
         true,
         "/data/Bench",
         kSetting2,
         {"/data/Bench"},
         {}},
        {"unattended without port, missing folder: the setting",
         {"-PRUEFSTANDLABVIEW", "-/data/none"},
         1,
         1,
         0,
         0,
         false,
         0,
         false,
         true,
         kSetting1,
         kSetting2,
         {"/data/none"},
         {}},
        {"relative folder is kept as the absolute folder it named",
         {"-PRUEFSTAND", "-Bench"},
         1,
         0,
         0,
         0,
         false,
         0,
         false,
         true,
         "/home/tech/Bench",
         kSetting2,
         {"Bench"},
         {}},
        {"port with a blank before it",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=", "7"},
         1,
         1,
         0,
         0,
         true,
         7,
         false,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT= 7"},
         {}},
        {"port 5.5 is no port",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5.5"},
         1,
         1,
         0,
         0,
         false,
         0,
         true,
         true,
         kSetting1,
         kSetting2,
         {"COMPORT=5.5"},
         {}},
        {"port without unattended is ignored", {"-COMPORT=7"}, 0, 0, 0, 0, false, 0, false, false, {}, {}, {}, {}},
        {"file name as typed",
         {"/home/Tech/Daten/Antrieb A.ste"},
         0,
         0,
         0,
         0,
         false,
         0,
         false,
         false,
         {},
         {},
         {},
         "/home/Tech/Daten/Antrieb A.ste"},
        {"boot update and a file",
         {"-UPDATEBOOT", "Mixed.STE", "other.ste"},
         0,
         0,
         0,
         1,
         false,
         0,
         false,
         false,
         {},
         {},
         {},
         "Mixed.STE"},
    };
    for (const Case& c : cases) {
        // Labels any failed expectation with the case name, because all the cases share one test.
        SCOPED_TRACE(c.name);
        // A new fake for each case, so the recorded changes and the current folder of one case
        // cannot leak into the next.
        FakeEnvironment env;
        const StartupOptions o = ParseCommandLine(c.args, env);
        EXPECT_EQ(o.bTestBench, c.testBench);
        EXPECT_EQ(o.bTestBenchLabview, c.labview);
        EXPECT_EQ(o.bServiceMode, c.service);
        EXPECT_EQ(o.bUpdateBoot, c.updateBoot);
        // A port counts only in unattended mode and only as a whole number 1..255. "COMPORT= 7" (a
        // blank from joined arguments) still gives 7. "12abc", "5.5", "x" and 300 set bPortInvalid
        // instead.
        EXPECT_EQ(o.bPortGiven, c.portGiven);
        EXPECT_EQ(o.bPortInvalid, c.portInvalid);
        // nComPort and nComType are only meaningful once a port was given. An accepted port always
        // goes with nComType 1.
        if (c.portGiven) {
            EXPECT_EQ(o.nComPort, c.port);
            EXPECT_EQ(o.nComType, 1);
        }
        EXPECT_EQ(o.bFoldersSet, c.foldersSet);
        // The folder is stored in the absolute form the change reached, not as typed. When no
        // folder switch applies, both folder strings stay empty, as in the "nothing" case.
        EXPECT_EQ(o.strTestBenchFolder, c.folder1);
        EXPECT_EQ(o.strTestBenchFolder2, c.folder2);
        // Checks the exact sequence of change attempts, including the failed ones that lead to the
        // kSetting1 fallback.
        EXPECT_EQ(env.changes, c.changes);
        EXPECT_EQ(o.strFileToOpen, c.file);
    }
}

// The text after "=" is kept in strPortText so an error message can quote it. One fake is shared
// across the three calls because the folder changes are not checked here. Zero and a number too
// big for int are both rejected.
TEST(StartupCommandLine, InvalidPortKeepsItsTextForTheMessage) {
    FakeEnvironment env;
    EXPECT_EQ(ParseCommandLine({"-PRUEFSTANDLABVIEW", "-COMPORT=300"}, env).strPortText, QString("300"));
    EXPECT_EQ(ParseCommandLine({"-PRUEFSTANDLABVIEW", "-COMPORT=99999999999999"}, env).bPortInvalid, true);
    EXPECT_EQ(ParseCommandLine({"-PRUEFSTANDLABVIEW", "-COMPORT=0"}, env).bPortInvalid, true);
}

// In unattended mode, the first word that is neither a switch, a port nor part of a folder is
// reported in strStrayArgument. Words behind a folder switch are folder text, not strays. In
// interactive mode a plain word is a file to open and is not reported.
TEST(StartupCommandLine, UnattendedRefusesStrayArgumentsButNotFolderWords) {
    const struct {
        const char* name;
        QStringList args;
        const char* stray;
    } cases[] = {
        {"port alone", {"-PRUEFSTANDLABVIEW", "-COMPORT=5"}, ""},
        {"a word behind the port", {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "extra"}, "extra"},
        {"a file name", {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "/home/tech/Antrieb.ste"}, "/home/tech/Antrieb.ste"},
        {"a word before the switch", {"Antrieb.ste", "-PRUEFSTANDLABVIEW"}, "Antrieb.ste"},
        {"a word between switch and port", {"-PRUEFSTANDLABVIEW", "x", "-COMPORT=5"}, "x"},
        {"a folder with blanks behind the port",
         {"-PRUEFSTANDLABVIEW", "-COMPORT=5", "-/srv/COM-TORVA", "Dateien"},
         ""},
        {"a folder with blanks, no port", {"-PRUEFSTANDLABVIEW", "-/srv/COM-TORVA", "Dateien"}, ""},
        {"a missing folder with blanks", {"-PRUEFSTANDLABVIEW", "-/data/no", "such"}, ""},
        {"port after a blank", {"-PRUEFSTANDLABVIEW", "-COMPORT=", "5"}, ""},
        {"interactive: a file, no stray", {"-PRUEFSTAND", "Antrieb.ste"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        const StartupOptions o = ParseCommandLine(c.args, env);
        EXPECT_EQ(o.strStrayArgument, QString(c.stray));
        // In unattended mode no file is ever taken for opening, even when a file-like word is
        // present.
        if (o.bTestBenchLabview) {
            EXPECT_TRUE(o.strFileToOpen.isEmpty());
        }
    }
    // Port and folder together: "-/srv/COM-TORVA" and "Dateien" are joined into an existing
    // folder, which becomes the test-bench folder.
    FakeEnvironment env;
    EXPECT_EQ(
        ParseCommandLine({"-PRUEFSTANDLABVIEW", "-COMPORT=5", "-/srv/COM-TORVA", "Dateien"}, env).strTestBenchFolder,
        QString("/srv/COM-TORVA Dateien"));
}

// COMTORVA_PORT: the port for one run when the command line names none.
TEST(RunOnlyPort, TakenOnlyAsAWholeNumberFrom1To255) {
    // value is the value given to ApplyRunOnlyPort. Null means the variable is unset; an empty
    // string means it is set but empty.
    struct PortCase {
        const char* value;  // null: not set
        bool given;
        int port;
        bool invalid;
    };
    // Unset leaves everything false. " 255 " is accepted once the surrounding blanks go. 0, 256,
    // letters, a decimal and an empty value are all rejected, so set-but-empty differs from unset.
    const PortCase cases[] = {
        {nullptr, false, 0, false}, {"1", true, 1, false},   {" 255 ", true, 255, false}, {"0", false, 0, true},
        {"256", false, 0, true},    {"abc", false, 0, true}, {"5.5", false, 0, true},     {"", false, 0, true},
    };
    for (const PortCase& c : cases) {
        StartupOptions o;
        ApplyRunOnlyPort(o, c.value ? QString::fromLatin1(c.value) : QString());
        EXPECT_EQ(o.bPortGiven, c.given) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(o.nComPort, c.port) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(o.bPortInvalid, c.invalid) << (c.value ? c.value : "(unset)");
        if (c.given) {
            EXPECT_EQ(o.nComType, 1);
        }
    }

    // The command line's own port wins.
    FakeEnvironment env;
    StartupOptions o = ParseCommandLine({QStringLiteral("-PRUEFSTANDLABVIEW"), QStringLiteral("-COMPORT=4")}, env);
    // Runs after parsing. 9 would be a valid port on its own, so keeping 4 shows that the command
    // line takes precedence, not that 9 was rejected.
    ApplyRunOnlyPort(o, QStringLiteral("9"));
    EXPECT_EQ(o.nComPort, 4);
    EXPECT_FALSE(o.bPortInvalid);
}

}  // namespace startup_command_line_test
