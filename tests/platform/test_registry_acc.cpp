#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "platform/RegistryAcc.h"
#include "platform/Settings.h"

namespace {

// Points the settings store at a fresh temporary profile.
class RegistryAccTest : public ::testing::Test {
protected:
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
    QString IniPath() const { return m_dir.path() + "/Torva Kalmet GmbH/COM-TORVA.ini"; }
    // What the file holds, read independently of the code under test.
    QVariant Stored(const QString& name) const { return QSettings(IniPath(), QSettings::IniFormat).value(name); }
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
        EXPECT_FALSE(Stored(c.name).isValid()) << c.name;
        EXPECT_EQ(c.get(), QString(c.returned)) << c.name;
        const QVariant stored = Stored(c.name);
        EXPECT_TRUE(stored.isValid()) << c.name;
        EXPECT_EQ(stored.toString(), QString(c.stored)) << c.name;
    }
    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 1);
    EXPECT_EQ(status, 0);
}

TEST_F(RegistryAccTest, StatusOfPortAndComType) {
    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetComType(&status), 0);
    EXPECT_EQ(status, 1);
    CRegistryAcc::SetPort(0x105);  // only the low byte is kept
    EXPECT_EQ(Stored("Port").toInt(), 5);
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 5);
    EXPECT_EQ(status, 0);
}

TEST_F(RegistryAccTest, WrongTypeOrTooLongCountsAsMissing) {
    Store("Port", "COM3");
    Store("LanId", QStringList{"7", "8"});
    Store("Path", QString(300, 'x'));
    Store("TextfilePath", QString(254, 't'));
    Store("PathFW", QStringList{"a", "b"});

    uint16_t status = 99;
    EXPECT_EQ(CRegistryAcc::GetPort(&status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Stored("Port").toString(), QString("1"));
    EXPECT_EQ(CRegistryAcc::GetLanId(), 0);
    EXPECT_EQ(CRegistryAcc::GetPath(), QString());
    EXPECT_EQ(Stored("Path").toString(), QString());
    EXPECT_EQ(CRegistryAcc::GetTextfilePath(), QString(254, 't'));  // the longest text that fits
    EXPECT_EQ(CRegistryAcc::GetPathFW(), QString());

    // 32-bit words survive, including those above INT_MAX.
    Store("STEDateinameOpt", "4294967295");
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameOpt(), -1);
    Store("STEDateinameOpt", "4294967296");
    EXPECT_EQ(CRegistryAcc::ReadInt("STEDateinameOpt", 3, &status), 3);
    EXPECT_EQ(status, 1);
}

TEST_F(RegistryAccTest, TextsRoundTripWithSeparatorsAndUmlauts) {
    const QString texts[] = {"N:\\FE\\Prüfprot\\COM-TORVA Dateien", "a, b; c=d", "@Variant(x)", " lead and trail "};
    for (const QString& t : texts) {
        CRegistryAcc::SetPath(t);
        EXPECT_EQ(CRegistryAcc::GetPath(), t);
    }
}

TEST_F(RegistryAccTest, ViewStateBitsUseTheLowWord) {
    Store("ViewState", 0x10007);
    EXPECT_EQ(CRegistryAcc::GetViewState(2), 1);
    EXPECT_EQ(CRegistryAcc::GetViewState(3), 0);
    CRegistryAcc::SetViewState(0, 0);
    EXPECT_EQ(Stored("ViewState").toInt(), 6);
    CRegistryAcc::SetViewState(4, 1);
    EXPECT_EQ(Stored("ViewState").toInt(), 0x16);
}

TEST_F(RegistryAccTest, EmptyFolderEntryRemovesTheValue) {
    CRegistryAcc::SetFolder(3, "/home/u/ste");
    EXPECT_EQ(Stored("Folder0003").toString(), QString("/home/u/ste"));
    EXPECT_EQ(CRegistryAcc::GetFolder(3), QString("/home/u/ste"));
    CRegistryAcc::SetFolder(3, "");
    EXPECT_FALSE(Stored("Folder0003").isValid());
    EXPECT_EQ(CRegistryAcc::GetFolder(3), QString());
    EXPECT_TRUE(Stored("Folder0003").isValid());
}

TEST_F(RegistryAccTest, EmptyFolderEntryDoesNotCreateTheStore) {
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
    qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    uint16_t status = 99;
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
    EXPECT_EQ(QFile(blocker).size(), 0);
}
