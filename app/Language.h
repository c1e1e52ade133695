#pragma once
// The user-interface language. German is compiled in; every other language comes from a
// language pack "COM-TORVA_<code>.rcc" beside the program. A switch makes the pack the
// source of every resource (strings, dialogs, menus), refills the status-channel names and,
// when asked to, reloads the menu, the status-bar texts and the window title and lets both
// views rebuild their texts. The choice is kept in the setting "LanId".
//
// Language ids are the classic primary language ids (7 German, 9 English, ...), because
// "LanId" holds them.

#include <QLocale>
#include <QString>
#include <cstdint>

constexpr int LANG_CHINESE = 4;
constexpr int LANG_CZECH = 5;
constexpr int LANG_GERMAN = 7;
constexpr int LANG_ENGLISH = 9;
constexpr int LANG_SPANISH = 10;
constexpr int LANG_FINNISH = 11;
constexpr int LANG_FRENCH = 12;
constexpr int LANG_ITALIAN = 16;
constexpr int LANG_POLISH = 21;
constexpr int LANG_RUSSIAN = 25;

struct LanguageEntry {
    int id;
    const char* code;     // pack "COM-TORVA_<code>.rcc", help file "COM-TORVA_<code>.hlp"
    uint8_t subLanguage;  // for the locale id
    uint8_t fontCharset;  // character set of fonts in this language (printing)
};

// The entry of a listed language, null for any other id.
const LanguageEntry* FindLanguage(int id);
// The code of a listed language, "DEU" for any other id.
QString LanguageCode(int id);
// The primary language id of a locale's language; 0 when it has none.
int PrimaryLanguageId(QLocale::Language language);
// The desktop's user-interface language as a primary id (0 when it cannot be told).
int DesktopLanguageId(const QLocale& desktop = QLocale::system());
// The language to start with: "LanId" when it is set, else the desktop's; 0 becomes English.
int ChooseStartLanguage(const QLocale& desktop = QLocale::system());

// Qt's own texts (file, print and preview dialogs, standard buttons) in the language `id`:
// installs Qt's translation "qtbase_<name>" from Qt's translation folder, or none for English.
// Without that file Qt's texts stay English. Returns whether a translation is installed.
bool InstallQtTranslations(int id);

// What a switch with reload needs of the main window. The frame implements it.
class LanguageHost {
public:
    virtual ~LanguageHost() = default;
    // False before the window exists: then there is no title to compare.
    virtual bool HasWindow() const = 0;
    virtual QString WindowTitle() const = 0;
    virtual void SetWindowTitle(const QString& title) = 0;
    // The active document's title and path (empty when it has none).
    virtual QString DocumentTitle() const = 0;
    virtual QString DocumentPath() const = 0;
    // A new path for the document, entered in the recent-file list.
    virtual void SetDocumentPathName(const QString& path) = 0;
    virtual void SetDocumentTitle(const QString& title) = 0;
    // The language state changed (UiLanguage() holds the new one); the host copies what it
    // keeps of it before anything is reloaded.
    virtual void LanguageStateChanged() {}
    // Loads main menu 128 from the current resources in place of the old one.
    virtual void ReloadMainMenu() = 0;
    // Removes or renames the test-bench popup as the mode and the language demand.
    virtual void PruneTestBenchMenu() = 0;
    // Inserts the language popup into the main menu.
    virtual void InsertLanguageMenu() = 0;
    // The status bar's panes get their texts anew (their blink and colour state stays).
    virtual void ResetStatusIndicators() = 0;
    // The parameter view's tab titles and pages, and the navigation tree, from the new resources.
    virtual void RebuildPages() = 0;
    virtual void RefreshTree() = 0;
};

class CLanguage {
public:
    CLanguage();

    // The primary id of the user interface: 7 until a switch succeeds.
    int Language() const { return m_nLanguage; }
    uint8_t FontCharset() const { return m_nFontCharset; }
    // The locale id (sub-language << 10 | primary id) of the language last chosen; 0 while
    // nothing was chosen (the system's). It is kept for what depends on the language; the
    // program's number formats stay those of the C locale.
    uint16_t ThreadLocale() const { return m_nThreadLocale; }
    // Path of the ".hlp" help file of the language. There is no viewer for it here; the path
    // is kept because the manual command asks whether help files are in use at all.
    QString HelpFile() const;

    // Switches to `id` (any primary id; an unlisted one becomes English). With `reload` the
    // host's menu, status bar, title and views are renewed; `host` may be null without reload.
    // Choosing the current language does nothing.
    void SwitchLanguage(int id, int reload, LanguageHost* host);
    void SetHelpFileForLanguage(int id);

private:
    int m_nLanguage = LANG_GERMAN;
    uint8_t m_nFontCharset = 0;
    uint16_t m_nThreadLocale = 0;
    QString m_strHelpFile;
};

// The program's one language state (the main window's).
CLanguage& UiLanguage();
