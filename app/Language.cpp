/*
 * Chooses the user-interface language and switches the whole program to it. The start language
 * comes from the stored id, else from the desktop locale mapped through kDesktopLanguages, else
 * English. SwitchLanguage loads the resources, then in turn the status-channel table, the font
 * charset, the help file and Qt's own translations. With a host and reload set, it then rebuilds
 * menus, title, pages and tree. German uses the built-in resources, a listed language uses its
 * pack, and any other id falls back to English. Only one Qt translator is installed at a time, and
 * one CLanguage instance serves the program through UiLanguage().
 */
#include "app/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "app/AppConstants.h"
#include "model/StatusChannelTable.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

// Each row holds the id, the pack's three-letter code, the sub-language and the font charset.
// SwitchLanguage relies on German and English being present.
constexpr LanguageEntry kLanguages[] = {
    {LANG_CHINESE, "ZHO", 2, 134}, {LANG_CZECH, "CZE", 1, 238}, {LANG_GERMAN, "DEU", 1, 0},
    {LANG_ENGLISH, "ENG", 2, 0},   {LANG_SPANISH, "ESP", 0, 0}, {LANG_FINNISH, "FIN", 0, 0},
    {LANG_FRENCH, "FRA", 1, 0},    {LANG_ITALIAN, "ITA", 0, 0}, {LANG_POLISH, "POL", 1, 238},
    {LANG_RUSSIAN, "RUS", 1, 204},
};

// The desktop's languages by their primary ids (the ones a pack exists for, and the common
// others, which all end up English).
struct DesktopLanguage {
    QLocale::Language language;
    int id;
};
// Maps QLocale languages to primary ids; any language not listed yields 0.
constexpr DesktopLanguage kDesktopLanguages[] = {
    {QLocale::Arabic, 1},      {QLocale::Bulgarian, 2},   {QLocale::Catalan, 3},     {QLocale::Chinese, 4},
    {QLocale::Czech, 5},       {QLocale::Danish, 6},      {QLocale::German, 7},      {QLocale::Greek, 8},
    {QLocale::English, 9},     {QLocale::Spanish, 10},    {QLocale::Finnish, 11},    {QLocale::French, 12},
    {QLocale::Hebrew, 13},     {QLocale::Hungarian, 14},  {QLocale::Icelandic, 15},  {QLocale::Italian, 16},
    {QLocale::Japanese, 17},   {QLocale::Korean, 18},     {QLocale::Dutch, 19},      {QLocale::NorwegianBokmal, 20},
    {QLocale::Polish, 21},     {QLocale::Portuguese, 22}, {QLocale::Romanian, 24},   {QLocale::Russian, 25},
    {QLocale::Croatian, 26},   {QLocale::Slovak, 27},     {QLocale::Albanian, 28},   {QLocale::Swedish, 29},
    {QLocale::Thai, 30},       {QLocale::Turkish, 31},    {QLocale::Indonesian, 33}, {QLocale::Ukrainian, 34},
    {QLocale::Slovenian, 36},  {QLocale::Estonian, 37},   {QLocale::Latvian, 38},    {QLocale::Lithuanian, 39},
    {QLocale::Vietnamese, 42},
};

// The name Qt's translation files carry for a language ("qtbase_<name>.qm"); null for English,
// which is Qt's own.
const char* QtTranslationName(int id) {
    switch (id) {
        case LANG_CHINESE:
            return "zh_CN";
        case LANG_CZECH:
            return "cs";
        case LANG_GERMAN:
            return "de";
        case LANG_SPANISH:
            return "es";
        case LANG_FINNISH:
            return "fi";
        case LANG_FRENCH:
            return "fr";
        case LANG_ITALIAN:
            return "it";
        case LANG_POLISH:
            return "pl";
        case LANG_RUSSIAN:
            return "ru";
        default:
            return nullptr;
    }
}

// The document's title up to its first ".".
QString TitleStem(const QString& title) {
    // section(0, 0) returns the text before the first '.', or the whole title when there is none,
    // so "Valve.ste" gives "Valve".
    return title.section(u'.', 0, 0);
}

}  // namespace

const LanguageEntry* FindLanguage(int id) {
    for (const auto& e : kLanguages)
        if (e.id == id) return &e;
    return nullptr;
}

QString LanguageCode(int id) {
    const LanguageEntry* e = FindLanguage(id);
    // An unlisted id falls back to the German code.
    return QString::fromLatin1(e ? e->code : "DEU");
}

int PrimaryLanguageId(QLocale::Language language) {
    for (const auto& d : kDesktopLanguages)
        if (d.language == language) return d.id;
    return 0;
}

int DesktopLanguageId(const QLocale& desktop) {
    // The user-interface language first, then the locale's own language.
    const QStringList ui = desktop.uiLanguages();
    // The first UI language wins; when it maps to 0, the locale's own language is tried.
    int id = ui.isEmpty() ? 0 : PrimaryLanguageId(QLocale(ui.first()).language());
    if (id == 0) id = PrimaryLanguageId(desktop.language());
    return id;
}

int ChooseStartLanguage(const QLocale& desktop) {
    // Only the low 16 bits of the stored id count, and 0 means none is stored. A desktop language
    // without a pack, such as Danish (6), is returned as it is, and SwitchLanguage later turns it
    // into English.
    int id = CRegistryAcc::GetLanId() & 0xFFFF;
    if (id == 0) id = DesktopLanguageId(desktop) & 0x3FF;
    return id == 0 ? LANG_ENGLISH : id;
}

bool InstallQtTranslations(int id) {
    // The static keeps the one installed translator across calls so that it can be removed before
    // the next one is installed.
    static std::unique_ptr<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const char* name = QtTranslationName(id);
    if (!name) return false;
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the function returns false with no translator installed, since the previous
    // one was already removed.
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromLatin1(name),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

CLanguage::CLanguage() = default;

QString CLanguage::HelpFile() const {
    // The path set by SetHelpFileForLanguage takes precedence over the default.
    if (!m_strHelpFile.isEmpty()) return m_strHelpFile;
    // The default: the program's own name with ".hlp".
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() + QStringLiteral(".hlp") : QString();
}

void CLanguage::SetHelpFileForLanguage(int id) {
    // The current help file's folder is kept, so a switch changes only the language part of the
    // file name.
    QString folder = plat::FolderOf(HelpFile());
    if (folder.isEmpty() && QCoreApplication::instance()) folder = QCoreApplication::applicationDirPath();
    m_strHelpFile = plat::JoinPath(folder, QStringLiteral("COM-TORVA_%1.hlp").arg(LanguageCode(id)));
}

void CLanguage::SwitchLanguage(int id, int reload, LanguageHost* host) {
    // m_nLanguage changes only when a pack loads, so a language whose pack failed is attempted
    // again on the next call.
    if (id == m_nLanguage) return;

    // Is the window showing the program's title, and is that the document's title too?
    bool titleWasProgram = false;
    bool titleWasDocument = false;
    // The titles are compared before the resources change, because kIdsMainTitle yields the new
    // language's text afterwards.
    if (host && host->HasWindow()) {
        const QString title = host->WindowTitle();
        titleWasProgram = title == plat::LoadResString(kIdsMainTitle);
        titleWasDocument = title == TitleStem(host->DocumentTitle());
    }

    // Resources: the own ones for German, a pack for a listed language, English for the rest.
    bool loaded = false;
    if (id == LANG_GERMAN) {
        plat::UseBuiltInLanguage();
        loaded = true;
    } else if (const LanguageEntry* e = FindLanguage(id)) {
        loaded = plat::LoadLanguagePack(QString::fromLatin1(e->code));
    } else {
        // Turning an unlisted id into English makes sure FindLanguage below finds an entry.
        id = LANG_ENGLISH;
        loaded = plat::LoadLanguagePack(QStringLiteral("ENG"));
    }

    const LanguageEntry* entry = FindLanguage(id);
    // The sub-language goes above bit 10, so a sub-language of 2 gives 2048 | id.
    m_nThreadLocale = static_cast<uint16_t>((entry->subLanguage << 10) | id);

    // A missing pack leaves the user interface as it was; the rest still follows the choice.
    if (loaded) {
        // The status-channel names are taken again from the newly loaded resources.
        FillChannelTable();
        m_nLanguage = id;
    }
    m_nFontCharset = entry->fontCharset;
    SetHelpFileForLanguage(id);
    // Qt's dialogs and buttons speak the language the user interface now has.
    InstallQtTranslations(m_nLanguage);

    if (host) host->LanguageStateChanged();

    if (reload && host) {
        host->ReloadMainMenu();
        host->PruneTestBenchMenu();
        host->InsertLanguageMenu();
        host->ResetStatusIndicators();
        if (titleWasProgram) {
            const QString title = plat::LoadResString(kIdsMainTitle);
            // The document follows the new title only if its title stem was the program title. It
            // becomes "<folder>/<title>.ste" when it has a path, and otherwise only its title
            // changes.
            if (titleWasDocument) {
                const QString path = host->DocumentPath();
                if (!path.isEmpty())
                    host->SetDocumentPathName(plat::JoinPath(plat::FolderOf(path), title + QStringLiteral(".ste")));
                else
                    host->SetDocumentTitle(title);
            }
            host->SetWindowTitle(title);
        }
        host->RebuildPages();
        host->RefreshTree();
    }

    // The id is stored even when its pack failed to load, and the substituted English id is stored
    // for an unlisted language.
    CRegistryAcc::SetLanId(id);
}

CLanguage& UiLanguage() {
    // The single instance is created on the first call.
    static CLanguage language;
    return language;
}
