/*
 * Tests the CRegistryAcc accessors and the plat settings helpers against an INI file in a
 * temporary config home. It reads that file back through a separate QSettings to see what was
 * really written. The cases cover defaults written back on a fresh profile and the read status:
 * read, defaulted, unusable or unavailable. They also cover values of the wrong type or length
 * that are reported but left in the file, a store that is read-only or cannot be created,
 * hand-edited quoting, and a FIFO or oversized file that must not be read. The fixture restores or
 * unsets XDG_CONFIG_HOME after each test, so a test may repoint it freely.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"
#include "support/HostileFiles.h"

namespace {

// Points the settings store at a fresh temporary profile.
class RegistryAccTest : public ::testing::Test {
protected:
    // Records both the value and whether the variable existed, since TearDown restores an unset
    // variable differently from an empty one.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override {
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // The path where the store is expected: the organisation folder and the application's INI file
    // below the temporary config home.
    QString IniPath() const { return m_dir.path() + "/Torva Kalmet GmbH/COM-TORVA.ini"; }
    // What the file holds, read independently of the code under test.
    QVariant Stored(const QString& name) const { return QSettings(IniPath(), QSettings::IniFormat).value(name); }
    // Writes through QSettings directly, bypassing the code under test, so that values can be
    // planted, including values of the wrong type.
    void Store(const QString& name, const QVariant& v) {
        QSettings s(IniPath(), QSettings::IniFormat);
        s.setValue(name, v);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

}  // namespace

TEST_F(RegistryAccTest, StoreLivesInTheOrganisationFolder) {
    EXPECT_EQ(plat::SettingsFilePath(), IniPath());
}

TEST_F(RegistryAccTest, FreshProfileWritesEveryDefaultBack) {
    // Each row gives a setting name, a getter, what the getter returns on a fresh profile and what
    // it must leave in the file. Every getter writes its default back. The two test-bench folders
    // return a fixed path but store an empty text. ViewState stores the whole word 7 while bit 2
    // reads back as 1.
    const struct {
        const char* name;
        std::function<QString()> get;
        const char* returned;
        const char* stored;
    } cases[] = {
        {"Port", [] { return QString::number(CRegistryAcc::GetPort()); }, "1", "1"},
        {"ComType", [] { return QString::number(CRegistryAcc::GetComType()); }, "0", "0"},
        {"FilterIndexFW", [] { return QString::number(CRegistryAcc::GetFilterIndexFW()); }, "0", "0"},
        {"PathFW", [] { return CRegistryAcc::GetPathFW(); }, "", ""},
        {"Folder0000", [] { return CRegistryAcc::GetFolder(0); }, "", ""},
        {"HelpType", [] { return QString::number(CRegistryAcc::GetHelpType()); }, "0", "0"},
        {"LanId", [] { return QString::number(CRegistryAcc::GetLanId()); }, "0", "0"},
        {"PathMomKurve", [] { return CRegistryAcc::GetPathMomKurve(); }, "", ""},
        {"PruefstandPfad2", [] { return CRegistryAcc::GetPruefstandPfad2(); }, "P:\\Pruefprot\\COM-TORVA Dateien", ""},
        {"PruefstandPfad", [] { return CRegistryAcc::GetPruefstandPfad(); }, "N:\\FE\\Pruefprot\\COM-TORVA Dateien",
         ""},
        {"STEDateinameText", [] { return CRegistryAcc::GetSTEDateinameText(); }, "", ""},
        {"STEDateinameOpt", [] { return QString::number(CRegistryAcc::GetSTEDateinameOpt()); }, "0", "0"},
        {"Path", [] { return CRegistryAcc::GetPath(); }, "", ""},
        {"TextfilePath", [] { return CRegistryAcc::GetTextfilePath(); }, "", ""},
        {"IsIconized", [] { return QString::number(CRegistryAcc::GetIsIconized()); }, "0", "0"},
        {"IsMaximized", [] { return QString::number(CRegistryAcc::GetIsMaximized()); }, "0", "0"},
        {"WindowPos", [] { return CRegistryAcc::GetWindowPos(); }, "0058 0053 1177 0820", "0058 0053 1177 0820"},
        {"WindowSplitSize", [] { return CRegistryAcc::GetWindowSplitSize(); }, "266 824", "266 824"},
        {"ViewState", [] { return QString::number(CRegistryAcc::GetViewState(2)); }, "1", "7"},
    };
    for (const auto& c : cases) {
        // The value must be absent before the getter runs, so a value found afterwards can only
        // come from the getter.
        EXPECT_FALSE(Stored(c.name).isValid()) << c.name;
        EXPECT_EQ(c.get(), QString(c.returned)) << c.name;
        const QVariant stored = Stored(c.name);
        EXPECT_TRUE(stored.isValid()) << c.name;
        EXPECT_EQ(stored.toString(), QString(c.stored)) << c.name;
    }
    // The loop above already wrote Port back, so this read finds it and reports status 0.
    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 1);
    EXPECT_EQ(status, 0);
}

TEST_F(RegistryAccTest, StatusOfPortAndComType) {
    uint16_t status = 99;
    // A missing ComType gives its default 0 with status 1.
    EXPECT_EQ(CRegistryAcc::GetComType(&status), 0);
    EXPECT_EQ(status, 1);
    CRegistryAcc::SetPort(0x105);  // only the low byte is kept
    EXPECT_EQ(Stored("Port").toInt(), 5);
    // 0x105 was stored as 5 and now reads back as 5 with status 0.
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 5);
    EXPECT_EQ(status, 0);
}

// Values of the wrong type or length make the getter return its default, or an empty text, with
// SETTING_UNUSABLE. The file itself is never touched.
TEST_F(RegistryAccTest, WrongTypeOrTooLongIsUnusableAndKept) {
    Store("LanId", QStringList{"7", "8"});
    Store("Path", QString(300, 'x'));
    // 254 characters are read in full, while the 300 characters stored for Path are refused.
    Store("TextfilePath", QString(254, 't'));
    Store("PathFW", QStringList{"a", "b"});

    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetLanId(), 0);
    EXPECT_EQ(CRegistryAcc::ReadString("Path", "default", &status), QString("default"));
    EXPECT_EQ(status, plat::SETTING_UNUSABLE);
    EXPECT_EQ(CRegistryAcc::GetPath(), QString());
    EXPECT_EQ(CRegistryAcc::GetTextfilePath(), QString(254, 't'));  // the longest text that fits
    EXPECT_EQ(CRegistryAcc::GetPathFW(), QString());
    // The user's values stay in the file as they were.
    EXPECT_EQ(Stored("Path").toString(), QString(300, 'x'));
    EXPECT_EQ(Stored("LanId").toStringList(), QStringList({"7", "8"}));
    EXPECT_EQ(Stored("PathFW").toStringList(), QStringList({"a", "b"}));

    // 32-bit words survive, including those above INT_MAX.
    Store("STEDateinameOpt", "4294967295");
    // 4294967295 is all 32 bits set, which reads as -1 in a signed 32-bit int.
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameOpt(), -1);
    Store("STEDateinameOpt", "4294967296");
    // 4294967296 needs 33 bits, so the default 3 comes back with SETTING_UNUSABLE.
    EXPECT_EQ(CRegistryAcc::ReadInt("STEDateinameOpt", 3, &status), 3);
    EXPECT_EQ(status, plat::SETTING_UNUSABLE);
    EXPECT_EQ(Stored("STEDateinameOpt").toString(), QString("4294967296"));
}

TEST_F(RegistryAccTest, PortIsANumberFrom1To255OrNone) {
    // Each row gives the stored text (null when missing), the expected port and the expected
    // status. Only whole numbers from 1 to 255 are accepted, and surrounding spaces are allowed.
    // Fractions, zero, values over 255, negatives, letters and empty text give port 0.
    const struct {
        const char* stored;  // null: missing
        int port;
        uint16_t status;
    } cases[] = {
        {nullptr, 1, plat::SETTING_DEFAULTED}, {"1", 1, plat::SETTING_READ},       {"255", 255, plat::SETTING_READ},
        {" 7 ", 7, plat::SETTING_READ},        {"abc", 0, plat::SETTING_UNUSABLE}, {"5.5", 0, plat::SETTING_UNUSABLE},
        {"0", 0, plat::SETTING_UNUSABLE},      {"256", 0, plat::SETTING_UNUSABLE}, {"99999", 0, plat::SETTING_UNUSABLE},
        {"-3", 0, plat::SETTING_UNUSABLE},     {"", 0, plat::SETTING_UNUSABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // Each row starts from a missing key, so no row sees the value left by the one before.
        QSettings(IniPath(), QSettings::IniFormat).remove("Port");
        if (c.stored) Store("Port", QString(c.stored));
        uint16_t status = 99;
        EXPECT_EQ(CRegistryAcc::GetPort(&status), c.port);
        EXPECT_EQ(status, c.status);
        // A bad value is reported, never replaced; a missing one gets its default.
        EXPECT_EQ(Stored("Port").toString(), QString(c.stored ? c.stored : "1"));
        // The command line's "-COMPORT=" follows the same rule.
        if (c.stored) {
            EXPECT_EQ(plat::ComPortFromText(c.stored), c.port);
        }
    }
    // A leading plus is accepted and trailing letters are not. A number too large for any integer
    // gives 0 rather than wrapping.
    EXPECT_EQ(plat::ComPortFromText("+12"), 12);
    EXPECT_EQ(plat::ComPortFromText("12abc"), 0);
    EXPECT_EQ(plat::ComPortFromText("99999999999999999999999"), 0);
}

TEST_F(RegistryAccTest, ReadOnlyStoreIsReadAndOnlyWritesFail) {
    Store("Port", "4");
    Store("PruefstandPfad", "/srv/bench");
    const QString folder = QFileInfo(IniPath()).absolutePath();
    // The file's bytes before any case runs, which every case compares against.
    const QByteArray before = [&] {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Read-only by its permissions: the folder, the file, or both (root would write anyway).
    const struct {
        const char* name;
        bool folder;
        bool file;
    } cases[] = {{"folder", true, false}, {"file", false, true}, {"both", true, true}};
    // Each case makes the folder, the file or both read-only and checks that reads still work
    // while writes fail. It then restores the permissions and compares the file byte for byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            ASSERT_TRUE(plat::SetReadOnly(IniPath(), true));
        }
        if (c.folder) {
            ASSERT_TRUE(plat::SetReadOnly(folder, true));
        }
        uint16_t status = 99;
        EXPECT_EQ(CRegistryAcc::GetPort(&status), 4);
        EXPECT_EQ(status, plat::SETTING_READ);
        EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), QString("/srv/bench"));
        // Missing values give their defaults, which cannot be written back.
        EXPECT_EQ(CRegistryAcc::GetComType(&status), 0);
        EXPECT_EQ(status, plat::SETTING_DEFAULTED);
        EXPECT_EQ(CRegistryAcc::GetWindowPos(), QString("0058 0053 1177 0820"));
        EXPECT_FALSE(plat::WriteSettingInt("Port", 9));
        // SetPath returns nothing, so only the unchanged bytes below show that it wrote nothing.
        CRegistryAcc::SetPath("/elsewhere");
        // Permissions are restored before the comparison so that the next case starts from a
        // writable store.
        plat::SetReadOnly(folder, false);
        plat::SetReadOnly(IniPath(), false);
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

// A 300-character folder is returned whole and not rewritten, while Path with 300 characters is
// unusable.
TEST_F(RegistryAccTest, LongTestBenchFolderIsReturnedAndKept) {
    const QString longFolder = "/srv/" + QString(300, 'f');
    Store("PruefstandPfad", longFolder);
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), longFolder);
    EXPECT_EQ(Stored("PruefstandPfad").toString(), longFolder);
}

TEST_F(RegistryAccTest, TextsRoundTripWithSeparatorsAndUmlauts) {
    // Commas, semicolons, equals signs, text shaped like QSettings' @Variant syntax, and leading
    // and trailing spaces must all come back unchanged.
    const QString texts[] = {"N:\\FE\\Prüfprot\\COM-TORVA Dateien", "a, b; c=d", "@Variant(x)", " lead and trail "};
    for (const QString& t : texts) {
        CRegistryAcc::SetPath(t);
        EXPECT_EQ(CRegistryAcc::GetPath(), t);
    }
}

TEST_F(RegistryAccTest, ViewStateBitsUseTheLowWord) {
    // In 0x10007 only the low 16 bits hold view bits, so bit 2 reads 1 and bit 3 reads 0.
    Store("ViewState", 0x10007);
    EXPECT_EQ(CRegistryAcc::GetViewState(2), 1);
    EXPECT_EQ(CRegistryAcc::GetViewState(3), 0);
    // Clearing bit 0 drops the high word as well: 0x0007 without bit 0 is stored as 6.
    CRegistryAcc::SetViewState(0, 0);
    EXPECT_EQ(Stored("ViewState").toInt(), 6);
    // Setting bit 4 on 6 gives 0x16.
    CRegistryAcc::SetViewState(4, 1);
    EXPECT_EQ(Stored("ViewState").toInt(), 0x16);
}

TEST_F(RegistryAccTest, EmptyFolderEntryRemovesTheValue) {
    CRegistryAcc::SetFolder(3, "/home/u/ste");
    EXPECT_EQ(Stored("Folder0003").toString(), QString("/home/u/ste"));
    EXPECT_EQ(CRegistryAcc::GetFolder(3), QString("/home/u/ste"));
    // An empty folder removes the key rather than storing an empty text.
    CRegistryAcc::SetFolder(3, "");
    EXPECT_FALSE(Stored("Folder0003").isValid());
    // Reading the removed entry writes its empty default back, as on a fresh profile, so the key
    // exists again.
    EXPECT_EQ(CRegistryAcc::GetFolder(3), QString());
    EXPECT_TRUE(Stored("Folder0003").isValid());
}

TEST_F(RegistryAccTest, EmptyFolderEntryDoesNotCreateTheStore) {
    // Removing a key that was never there must not create the INI file.
    CRegistryAcc::SetFolder(1, "");
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(RegistryAccTest, UnavailableStoreGivesStatusTwoAndWritesNothing) {
    // A regular file where the configuration folder should be: nothing can be created below it.
    const QString blocker = m_dir.filePath("blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // XDG_CONFIG_HOME now names a regular file, so the organisation folder cannot be created below
    // it.
    qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    uint16_t status = 99;
    // An unavailable store gives 0 and empty texts rather than the defaults, with status 2.
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(CRegistryAcc::ReadString("Path", "default", &status), QString());
    EXPECT_EQ(status, 2);
    EXPECT_EQ(CRegistryAcc::GetWindowPos(), QString());
    // The network folders still come back, as for an empty value.
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), QString("N:\\FE\\Pruefprot\\COM-TORVA Dateien"));
    CRegistryAcc::SetPort(4);
    CRegistryAcc::SetFolder(2, "x");
    EXPECT_FALSE(plat::WriteSettingInt("Port", 4));
    // The blocker stays empty, so none of the writes above reached it.
    EXPECT_EQ(QFile(blocker).size(), 0);
}

// A hand-edited value whose quote is never closed ends at its line: the lines below stay
// entries of their own, and a save writes them back as such.
TEST_F(RegistryAccTest, UnclosedQuoteDoesNotTakeTheNextLines) {
    // The folder is created by hand so that raw bytes can be written before any accessor runs.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(IniPath()).absolutePath()));
    const auto write = [&](const QByteArray& text) {
        QFile f(IniPath());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
    const auto read = [&] {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The PruefstandPfad line opens a quote it never closes, and Port ends in CRLF. Path has a
    // closed quote followed by a semicolon comment that holds an unclosed quote.
    ASSERT_TRUE(write("[General]\nPruefstandPfad=\"/data/bench\nPort=3\r\nPath=\"/x\" ; \"comment\nLanId=9\n"));
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), QString("/data/bench"));
    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 3);
    EXPECT_EQ(status, plat::SETTING_READ);
    EXPECT_EQ(CRegistryAcc::GetPath(), QString("/x"));
    EXPECT_EQ(CRegistryAcc::GetLanId(), 9);
    // Saving one value rewrites the file, and the other entries must survive as keys of their own.
    CRegistryAcc::SetLanId(7);
    EXPECT_EQ(Stored("PruefstandPfad").toString(), QString("/data/bench"));
    EXPECT_EQ(Stored("Port").toString(), QString("3"));
    EXPECT_EQ(Stored("LanId").toString(), QString("7"));

    // Quotes that close, escaped quotes and line continuations are left exactly as they are.
    const QByteArray good = "[General]\nPath=\"a;b\\\"c\"\nPruefstandPfad=\"x\\\ny\"\nPort=5\n";
    ASSERT_TRUE(write(good));
    EXPECT_EQ(CRegistryAcc::GetPath(), QString("a;b\"c"));
    EXPECT_EQ(CRegistryAcc::GetPort(), 5);
    // Reading alone must not rewrite a file that needs no repair.
    EXPECT_EQ(read(), good);
}

// A settings file that is a FIFO or far too large is not read (QSettings would block or fill
// the memory): the store counts as unavailable and is left alone.
TEST_F(RegistryAccTest, StoreThatIsNoRegularFileOrHugeIsUnavailable) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(IniPath()).absolutePath()));
    // A FIFO at the store's path: opening it for reading would block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(IniPath()).constData(), 0600), 0);
    {
        // The guard's Fired() is checked below to tell whether a read blocked on the FIFO.
        testing_support::FifoOpenGuard guard(IniPath());
        uint16_t status = 99;
        EXPECT_EQ(CRegistryAcc::GetPort(&status), 0);
        EXPECT_EQ(status, plat::SETTING_UNAVAILABLE);
        EXPECT_FALSE(plat::WriteSettingInt("Port", 4));
        // Mapping a COM number to a device also reads the settings, so it must give up too.
        EXPECT_TRUE(plat::ComDevicePath(200).isEmpty());
        EXPECT_FALSE(guard.Fired()) << "a settings read blocked on the FIFO";
    }
    ASSERT_TRUE(QFile::remove(IniPath()));
    QFile huge(IniPath());
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("[General]\nPort=4\n");
    // A sparse 2 GiB file uses little disk, yet it is large enough to be refused as a store.
    ASSERT_TRUE(huge.resize(qint64(2) << 30));  // sparse
    huge.close();
    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 0);
    EXPECT_EQ(status, plat::SETTING_UNAVAILABLE);
    EXPECT_FALSE(plat::WriteSettingInt("Port", 4));
    // The file keeps its size, so the failed write neither truncated nor rewrote it.
    EXPECT_EQ(QFileInfo(IniPath()).size(), qint64(2) << 30);
}
