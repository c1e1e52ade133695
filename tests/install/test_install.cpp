// The way the programs reach a service laptop: the install tree, the desktop entry and the
// ".ste" file type, the Debian package installed into a scratch root, the simulated first run,
// and quillo's manual. Each case works in its own temporary folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "support/TestPaths.h"

namespace {

const QString kBuild = plat::BuildPath();
const QString kSource = QFileInfo(plat::TestDataPath(QStringLiteral("/../.."))).canonicalFilePath();

struct ProcessResult {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

ProcessResult RunProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         int timeoutMs = 120000, const QString& workDir = QString()) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(10000)) {
        r.err = QStringLiteral("cannot start %1: %2").arg(program, p.errorString());
        return r;
    }
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Tool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // A missing tool is a broken setup, not a reason to skip.
    EXPECT_FALSE(path.isEmpty()) << name << " is not installed (scripts/setup installs it)";
    return path;
}

void WriteText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Settings of a user who has worked with the program before: another port, both test-bench
// folders in `folders`.
QString WriteUserSettings(const QString& configHome, const QString& folders) {
    const QString ini = configHome + QStringLiteral("/Torva Kalmet GmbH/COM-TORVA.ini");
    WriteText(ini,
              QStringLiteral("[General]\nPort=7\nComType=1\nPruefstandPfad=%1/a\nPruefstandPfad2=%1/b\n").arg(folders));
    QDir().mkpath(folders + QStringLiteral("/a"));
    QDir().mkpath(folders + QStringLiteral("/b"));
    return ini;
}

QStringList SteFilesBelow(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            found += SteFilesBelow(fi.absoluteFilePath());
        else if (fi.suffix().compare(QStringLiteral("ste"), Qt::CaseInsensitive) == 0)
            found += fi.absoluteFilePath();
    }
    return found;
}

// Starts the simulated actuator; returns its pseudo-terminal.
class SimActuator {
public:
    explicit SimActuator(const QStringList& args = {}) {
        m_process.setProgram(kBuild + QStringLiteral("/tests/sim/actuator/sim_actuator"));
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        m_pty = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~SimActuator() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }
    QString Pty() const { return m_pty; }

private:
    QProcess m_process;
    QString m_pty;
};

TEST(DesktopIntegration, DesktopEntryIsValidAndOpensSteFiles) {
    const QString desktop = kSource + QStringLiteral("/dist/linux/com-torva.desktop");
    const ProcessResult r = RunProgram(Tool("desktop-file-validate"), {desktop});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();

    QFile f(desktop);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=com-torva %f\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=application/x-com-torva-ste;\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nComment[de]=")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=com-torva\n")));
}

TEST(DesktopIntegration, SteFilesOfAnyLetterCaseHaveTheProgramsType) {
    const QString xml = kSource + QStringLiteral("/dist/linux/com-torva-ste.xml");
    const ProcessResult lint = RunProgram(Tool("xmllint"), {QStringLiteral("--noout"), xml});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();

    // A scratch data folder holds only our type, compiled by the mime tools.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString packages = data.path() + QStringLiteral("/mime/packages");
    ASSERT_TRUE(QDir().mkpath(packages));
    ASSERT_TRUE(QFile::copy(xml, packages + QStringLiteral("/com-torva-ste.xml")));
    const ProcessResult update = RunProgram(Tool("update-mime-database"), {data.path() + QStringLiteral("/mime")});
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();

    // The database is read once per process: the environment is set before its first use.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", (data.path() + QStringLiteral(":/usr/share")).toUtf8());
    QMimeDatabase db;
    for (const char* name : {"x.ste", "x.STE", "Ste 987654_Ausliefer_a.Ste"})
        EXPECT_EQ(db.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension).name(),
                  QStringLiteral("application/x-com-torva-ste"))
            << name;
    EXPECT_NE(db.mimeTypeForFile(QStringLiteral("x.stex"), QMimeDatabase::MatchExtension).name(),
              QStringLiteral("application/x-com-torva-ste"));
}

// `cmake --install` into a prefix: the program in its private folder with its library, the
// command on the PATH a link to it, quillo and its manual, the desktop files, nothing else.
TEST(InstallTree, ProgramSitsInItsPrivateFolderWithALinkOnThePath) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ProcessResult r =
        RunProgram(Tool("cmake"), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    const QString root = prefix.path();
    const QFileInfo link(root + QStringLiteral("/bin/com-torva"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), root + QStringLiteral("/lib/com-torva/com-torva"));
    for (const char* file :
         {"/lib/com-torva/com-torva", "/lib/com-torva/libcomtorva_ble.so", "/bin/quillo", "/share/man/man1/quillo.1",
          "/share/applications/com-torva.desktop", "/share/mime/packages/com-torva-ste.xml",
          "/share/icons/hicolor/16x16/apps/com-torva.png", "/share/icons/hicolor/48x48/apps/com-torva.png",
          "/share/icons/hicolor/64x64/apps/com-torva.png"})
        EXPECT_TRUE(QFileInfo(root + QString::fromLatin1(file)).isFile()) << file;
    // Test-only pieces are never installed.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/lib/com-torva/COM-TORVA_ENG.rcc")));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}));
}

// The ".deb" built by CPack, unpacked into a scratch root: both programs start from there; the
// program finds its own folder through the link (a language pack put beside it is used) and
// reads a whole set from the simulated actuator.
TEST(DebianPackage, UnpackedPackageRunsFromItsRoot) {
    const ProcessResult pack = RunProgram(Tool("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB")},
                                          QProcessEnvironment::systemEnvironment(), 300000, kBuild);
    ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs =
        QDir(kBuild + QStringLiteral("/package")).entryList({QStringLiteral("com-torva_*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1);
    const QString deb = kBuild + QStringLiteral("/package/") + debs.first();
    EXPECT_TRUE(debs.first().startsWith(QStringLiteral("com-torva_%1").arg(QStringLiteral(COMTORVA_VERSION))));

    const ProcessResult fields =
        RunProgram(Tool("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Depends"),
                                      QStringLiteral("Recommends"), QStringLiteral("Description")});
    ASSERT_EQ(fields.exitCode, 0) << fields.err.toStdString();
    EXPECT_TRUE(fields.out.contains(QStringLiteral("Package: com-torva")));
    EXPECT_TRUE(fields.out.contains(QStringLiteral("libqt6widgets6"))) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(QStringLiteral("dialout"))) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(QStringLiteral("qt6-translations-l10n"))) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(QStringLiteral("Recommends: fonts-noto-cjk"))) << fields.out.toStdString();

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString root = scratch.path() + QStringLiteral("/root");
    const ProcessResult unpack = RunProgram(Tool("dpkg-deb"), {QStringLiteral("-x"), deb, root});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();

    const ProcessResult quillo =
        RunProgram(root + QStringLiteral("/usr/bin/quillo"),
                   {QStringLiteral("-h"), QStringLiteral("-d"), QStringLiteral("/nonexistent")});
    EXPECT_EQ(quillo.exitCode, 0) << quillo.err.toStdString();
    EXPECT_TRUE(quillo.out.contains(QStringLiteral("usage: quillo")));

    const QString program = root + QStringLiteral("/usr/bin/com-torva");
    ASSERT_TRUE(QFileInfo(program).isSymLink());
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/usr/lib/com-torva/libcomtorva_ble.so")).isFile());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path() + QStringLiteral("/runtime"));
    QDir().mkpath(scratch.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(scratch.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.remove(QStringLiteral("COMTORVA_PORT"));
    WriteUserSettings(scratch.path() + QStringLiteral("/config"), scratch.path() + QStringLiteral("/bench"));

    // A whole read from the installed program.
    {
        SimActuator sim;
        ASSERT_FALSE(sim.Pty().isEmpty());
        env.insert(QStringLiteral("COMTORVA_COM1"), sim.Pty());
        const ProcessResult read =
            RunProgram(program, {QStringLiteral("-PRUEFSTANDLABVIEW"), QStringLiteral("-COMPORT=1")}, env);
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        EXPECT_EQ(SteFilesBelow(scratch.path() + QStringLiteral("/bench/a")).size(), 1);
    }

    // The program's folder is found through the link: a language pack beside the program
    // (English is the start language of a desktop without one) gives its texts. The pack is
    // made here, with one text of its own.
    const QString packFolder = scratch.path() + QStringLiteral("/pack");
    WriteText(packFolder + QStringLiteral("/strings/app.txt"),
              QStringLiteral("32808\tPack beside the program: no link\n"));
    WriteText(packFolder + QStringLiteral("/pack.qrc"),
              QStringLiteral("<RCC><qresource prefix=\"/\"><file alias=\"strings/app.txt\">%1/strings/app.txt</file>"
                             "</qresource></RCC>\n")
                  .arg(packFolder));
    const ProcessResult rcc =
        RunProgram(QStringLiteral(COMTORVA_RCC), {QStringLiteral("--binary"), QStringLiteral("-o"),
                                                  root + QStringLiteral("/usr/lib/com-torva/COM-TORVA_ENG.rcc"),
                                                  packFolder + QStringLiteral("/pack.qrc")});
    ASSERT_EQ(rcc.exitCode, 0) << rcc.err.toStdString();
    SimActuator vanishing({QStringLiteral("--fault"), QStringLiteral("disconnect"), QStringLiteral("--fault-after"),
                           QStringLiteral("5")});
    ASSERT_FALSE(vanishing.Pty().isEmpty());
    env.insert(QStringLiteral("COMTORVA_COM1"), vanishing.Pty());
    const ProcessResult lost =
        RunProgram(program, {QStringLiteral("-PRUEFSTANDLABVIEW"), QStringLiteral("-COMPORT=1")}, env);
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_TRUE(lost.err.contains(QStringLiteral("32808: Pack beside the program: no link"))) << lost.err.toStdString();
}

// The newcomer's first run: the simulated actuator on COM 1 for this run only. The program
// reads the whole set from it; the user's settings keep their port.
TEST(SimulatedFirstRun, ReadsFromTheSimulatorAndLeavesTheSettingsAlone) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString ini =
        WriteUserSettings(scratch.path() + QStringLiteral("/config"), scratch.path() + QStringLiteral("/bench"));
    QFile beforeFile(ini);
    ASSERT_TRUE(beforeFile.open(QIODevice::ReadOnly));
    const QStringList before = QString::fromUtf8(beforeFile.readAll()).split(u'\n', Qt::SkipEmptyParts);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    env.remove(QStringLiteral("COMTORVA_PORT"));
    env.remove(QStringLiteral("COMTORVA_COM1"));
    const ProcessResult r = RunProgram(kSource + QStringLiteral("/scripts/with-simulated-actuator"),
                                       {kBuild, QStringLiteral("-PRUEFSTANDLABVIEW")}, env);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("a simulated actuator is attached on COM 1"))) << r.out.toStdString();
    EXPECT_EQ(SteFilesBelow(scratch.path() + QStringLiteral("/bench/a")).size(), 1);
    // Every value the user had is there as it was (the program adds its window placement as on
    // every run); nothing names the simulator's port.
    QFile afterFile(ini);
    ASSERT_TRUE(afterFile.open(QIODevice::ReadOnly));
    const QString after = QString::fromUtf8(afterFile.readAll());
    for (const QString& line : before) EXPECT_TRUE(after.split(u'\n').contains(line)) << line.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("/dev/pts"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("ComDevice"))) << after.toStdString();
    // The simulator's folder is gone and the simulator with it.
    EXPECT_TRUE(QDir(scratch.path()).entryList({QStringLiteral("com-torva-sim.*")}, QDir::Dirs).isEmpty());
}

// Every option of quillo's usage text is in its manual.
TEST(QuilloManual, NamesEveryOptionOfTheUsageText) {
    const ProcessResult usage =
        RunProgram(kBuild + QStringLiteral("/bin/quillo"),
                   {QStringLiteral("-H"), QStringLiteral("-d"), QStringLiteral("/nonexistent")});
    ASSERT_EQ(usage.exitCode, 0) << usage.err.toStdString();
    QFile man(kSource + QStringLiteral("/docs/quillo.1"));
    ASSERT_TRUE(man.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(man.readAll());

    QSet<QChar> options;
    static const QRegularExpression optionLine(QStringLiteral("^\\s+-([A-Za-z])\\b"),
                                               QRegularExpression::MultilineOption);
    for (auto it = optionLine.globalMatch(usage.out); it.hasNext();) options.insert(it.next().captured(1)[0]);
    // The synopsis line names some options only there.
    static const QRegularExpression synopsis(QStringLiteral("\\[-([A-Za-z]+)"));
    for (auto it = synopsis.globalMatch(usage.out); it.hasNext();)
        for (QChar c : it.next().captured(1)) options.insert(c);
    EXPECT_GE(options.size(), 14);
    for (QChar c : options)
        EXPECT_TRUE(page.contains(QStringLiteral("\\-") + c)) << "option -" << QString(c).toStdString();
}

}  // namespace
