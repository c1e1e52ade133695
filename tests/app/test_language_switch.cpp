/*
 * Drives the language switch against a recording host that stands for the main window, so the
 * order of window calls, the active pack, the stored language id, the thread locale, the charset,
 * the help file and the status channel names are checked without a real frame. SetUp makes sure a
 * GUI application exists before the fixture's own setup, then fills the channel table so
 * ChannelName reads names the switch rewrites. Further cases cover the start language taken from
 * the desktop locale, a missing pack, choosing the current language again, Qt's dialog texts and
 * renaming a document titled like the program.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "LanguageTestSupport.h"
#include "app/Language.h"
#include "model/StatusChannelTable.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/Settings.h"

namespace language_switch_test {

using testing_support::LanguageFixture;

namespace {

const QString kGermanTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");
const QString kEnglishTitle = QStringLiteral("PC Parameterisation Program COM-TORVA");

// Records what the switch asks of the window.
class RecordingHost : public LanguageHost {
public:
    // title is read by WindowTitle and overwritten by SetWindowTitle, so it holds the last title
    // set; docTitle and docPath are only read, which lets a case stage a document named like the
    // program.
    QString title;
    QString docTitle;
    QString docPath;
    QStringList calls;

    bool HasWindow() const override { return true; }
    QString WindowTitle() const override { return title; }
    void SetWindowTitle(const QString& t) override {
        calls << "title:" + t;
        title = t;
    }
    QString DocumentTitle() const override { return docTitle; }
    QString DocumentPath() const override { return docPath; }
    void SetDocumentPathName(const QString& p) override { calls << "path:" + p; }
    void SetDocumentTitle(const QString& t) override { calls << "doctitle:" + t; }
    // Records the pack active at menu reload, so "menu:" with nothing after it means no pack is
    // loaded.
    void ReloadMainMenu() override { calls << "menu:" + plat::ActiveLanguagePack(); }
    void PruneTestBenchMenu() override { calls << "prune"; }
    void InsertLanguageMenu() override { calls << "language menu"; }
    void ResetStatusIndicators() override { calls << "status"; }
    void RebuildPages() override { calls << "pages"; }
    void RefreshTree() override { calls << "tree"; }
};

// Reads the settings file directly, so a test sees whether the switch wrote the key at all.
bool LanIdStored() {
    return QSettings(plat::SettingsFilePath(), QSettings::IniFormat).contains(QStringLiteral("LanId"));
}

// Rows count from 1 here while the array starts at 0, so ChannelName(1) reads rows[0].
QString ChannelName(int row) {
    return QString::fromUtf16(g_StatusChannelTable.rows[row - 1].name);
}

class LanguageSwitch : public LanguageFixture {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        LanguageFixture::SetUp();
        FillChannelTable();
    }
};

}  // namespace

TEST_F(LanguageSwitch, FrenchDesktopWithoutChoiceLoadsTheFrenchPack) {
    // With no stored choice a French desktop yields the French id; the switch loads pack FRA,
    // stores 12 and sets the thread locale to 1 shifted left by 10 with 12 in the low bits.
    const int id = ChooseStartLanguage(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(id, LANG_FRENCH);
    UiLanguage().SwitchLanguage(id, 0, nullptr);
    EXPECT_EQ(plat::ActiveLanguagePack(), QString("FRA"));
    EXPECT_EQ(UiLanguage().Language(), LANG_FRENCH);
    EXPECT_EQ(UiLanguage().ThreadLocale(), (1 << 10) | 12);
    EXPECT_EQ(CRegistryAcc::GetLanId(), 12);
    // The channel names come from the pack now (and from German where it has none).
    EXPECT_EQ(ChannelName(1), QString("Mot d'état 1"));
    EXPECT_EQ(ChannelName(2), QString("Zustandswort 2"));
    EXPECT_TRUE(UiLanguage().HelpFile().endsWith("/COM-TORVA_FRA.hlp"));
}

TEST_F(LanguageSwitch, UnlistedDesktopLanguageFallsBackToEnglish) {
    // 19 is not in the language table, so the switch falls back to the ENG pack and stores 9.
    const int id = ChooseStartLanguage(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(id, 19);
    UiLanguage().SwitchLanguage(id, 0, nullptr);
    EXPECT_EQ(plat::ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    EXPECT_EQ(CRegistryAcc::GetLanId(), 9);
    EXPECT_TRUE(UiLanguage().HelpFile().endsWith("/COM-TORVA_ENG.hlp"));
}

TEST_F(LanguageSwitch, StoredChoiceWinsAndGermanNeedsNoSwitch) {
    CRegistryAcc::SetLanId(7);
    // A stored 7 wins over a French desktop; with 0 stored, the desktop locale decides.
    EXPECT_EQ(ChooseStartLanguage(QLocale(QLocale::French, QLocale::France)), LANG_GERMAN);
    CRegistryAcc::SetLanId(0);
    EXPECT_EQ(ChooseStartLanguage(QLocale(QLocale::German, QLocale::Germany)), LANG_GERMAN);
    // The key is removed so the next check shows that the German switch writes nothing.
    QSettings(plat::SettingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("LanId"));

    // German at start: nothing switches, and the choice is not written.
    UiLanguage().SwitchLanguage(LANG_GERMAN, 0, nullptr);
    EXPECT_FALSE(LanIdStored());
    EXPECT_EQ(UiLanguage().ThreadLocale(), 0);
}

TEST_F(LanguageSwitch, GermanWhileEnglishReturnsToOwnResourcesAndReloads) {
    RecordingHost host;
    host.title = kGermanTitle;
    host.docTitle = "Antrieb.ste";
    // German to English calls the host in this order: menus with ENG loaded, prune, language menu,
    // status, title, pages, tree.
    UiLanguage().SwitchLanguage(LANG_ENGLISH, 1, &host);
    EXPECT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    EXPECT_EQ(ChannelName(1), QString("Status word 1"));
    EXPECT_EQ(host.calls,
              QStringList({"menu:ENG", "prune", "language menu", "status", "title:" + kEnglishTitle, "pages", "tree"}));

    host.calls.clear();
    UiLanguage().SwitchLanguage(LANG_GERMAN, 1, &host);
    // Back to German the active pack is cleared, the channel names and title return to German and
    // 7 is stored; the menu reload runs first and already sees no pack.
    EXPECT_EQ(plat::ActiveLanguagePack(), QString());
    EXPECT_EQ(UiLanguage().Language(), LANG_GERMAN);
    EXPECT_EQ(ChannelName(1), QString("Zustandswort 1"));
    EXPECT_EQ(host.title, kGermanTitle);
    EXPECT_EQ(CRegistryAcc::GetLanId(), 7);
    EXPECT_EQ(host.calls.first(), QString("menu:"));
}

TEST_F(LanguageSwitch, ChoosingTheCurrentLanguageDoesNothing) {
    RecordingHost host;
    UiLanguage().SwitchLanguage(LANG_ENGLISH, 1, &host);
    // With the key removed, the repeated switch must neither write it nor call the host.
    QSettings(plat::SettingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("LanId"));
    host.calls.clear();
    UiLanguage().SwitchLanguage(LANG_ENGLISH, 1, &host);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(LanIdStored());
}

TEST_F(LanguageSwitch, MissingPackKeepsTheMenusButStoresTheChoice) {
    RecordingHost host;
    UiLanguage().SwitchLanguage(LANG_ENGLISH, 1, &host);
    host.calls.clear();
    UiLanguage().SwitchLanguage(LANG_RUSSIAN, 1, &host);
    // No Russian pack: the user interface stays English and is reloaded in English...
    EXPECT_EQ(plat::ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    EXPECT_EQ(host.calls.first(), QString("menu:ENG"));
    EXPECT_EQ(ChannelName(1), QString("Status word 1"));
    // ...while the rest follows the choice.
    EXPECT_EQ(CRegistryAcc::GetLanId(), 25);
    EXPECT_EQ(UiLanguage().FontCharset(), 204);
    EXPECT_EQ(UiLanguage().ThreadLocale(), (1 << 10) | 25);
    EXPECT_TRUE(UiLanguage().HelpFile().endsWith("/COM-TORVA_RUS.hlp"));
}

TEST_F(LanguageSwitch, QtDialogsSpeakTheLanguageOfTheUserInterface) {
    // The expected German button text comes from this file, so the test cannot run without it.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    // A new box each call picks up whichever Qt translator is installed at that moment.
    const auto yesButton = [] {
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    // German is the start language: nothing is switched, Qt's texts are German all the same.
    EXPECT_TRUE(InstallQtTranslations(UiLanguage().Language()));
    EXPECT_EQ(yesButton(), QString("&Ja"));

    RecordingHost host;
    const struct {
        int chosen;
        const char* yes;
    } steps[] = {
        {LANG_ENGLISH, "&Yes"},
        {LANG_RUSSIAN, "&Yes"},  // no Russian pack: the interface stays English, and so does Qt
        {LANG_FRENCH, "&Oui"},
        {LANG_GERMAN, "&Ja"},
    };
    // Each switch reinstalls Qt's translations for the language the interface ends up in, not the
    // one chosen.
    for (const auto& step : steps) {
        UiLanguage().SwitchLanguage(step.chosen, 1, &host);
        EXPECT_EQ(yesButton(), QString::fromUtf8(step.yes)) << step.chosen;
    }
    InstallQtTranslations(LANG_ENGLISH);
    EXPECT_EQ(yesButton(), QString("&Yes"));
}

TEST_F(LanguageSwitch, ProgramTitleFollowsAndTheDocumentNamedLikeItIsRenamed) {
    struct Case {
        const char* name;
        QString title, docTitle, docPath;
        QStringList expected;
    };
    // Only a document title equal to the program title is renamed: with a path the path is reset,
    // without one the title itself; a window title that is a file's is not replaced.
    const Case cases[] = {
        {"title is the program's and the document's, with path",
         kGermanTitle,
         kGermanTitle + ".ste",
         "/data/sets/" + kGermanTitle + ".ste",
         {"path:/data/sets/" + kEnglishTitle + ".ste", "title:" + kEnglishTitle}},
        {"title is the program's and the document's, no path",
         kGermanTitle,
         kGermanTitle,
         "",
         {"doctitle:" + kEnglishTitle, "title:" + kEnglishTitle}},
        {"title is the program's only",
         kGermanTitle,
         "Antrieb.ste",
         "/data/sets/Antrieb.ste",
         {"title:" + kEnglishTitle}},
        {"title is a file's", "Antrieb.ste", "Antrieb.ste", "/data/sets/Antrieb.ste", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh CLanguage on the built-in German resources, so every
        // switch is a real change to English.
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        RecordingHost host;
        host.title = c.title;
        host.docTitle = c.docTitle;
        host.docPath = c.docPath;
        UiLanguage().SwitchLanguage(LANG_ENGLISH, 1, &host);
        // Only the path and title calls are compared; the menu, page and tree calls are left out.
        QStringList titleCalls;
        for (const QString& call : host.calls)
            if (call.startsWith("path:") || call.startsWith("title:") || call.startsWith("doctitle:"))
                titleCalls << call;
        EXPECT_EQ(titleCalls, c.expected);
    }
}

TEST(LanguageTable, CodesCharsetsAndDesktopIds) {
    EXPECT_EQ(LanguageCode(LANG_CHINESE), QString("ZHO"));
    EXPECT_EQ(LanguageCode(LANG_POLISH), QString("POL"));
    // 19 has no table entry: its code falls back to DEU and FindLanguage returns null.
    EXPECT_EQ(LanguageCode(19), QString("DEU"));
    ASSERT_NE(FindLanguage(LANG_CZECH), nullptr);
    EXPECT_EQ(FindLanguage(LANG_CZECH)->fontCharset, 238);
    EXPECT_EQ(FindLanguage(LANG_CHINESE)->fontCharset, 134);
    EXPECT_EQ(FindLanguage(19), nullptr);
    EXPECT_EQ(DesktopLanguageId(QLocale(QLocale::Czech, QLocale::CzechRepublic)), LANG_CZECH);
    EXPECT_EQ(DesktopLanguageId(QLocale(QLocale::Chinese, QLocale::China)), LANG_CHINESE);
    // A locale outside the table maps to 0.
    EXPECT_EQ(DesktopLanguageId(QLocale(QLocale::Swahili)), 0);
}

}  // namespace language_switch_test
