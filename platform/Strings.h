#pragma once
// The string table. Texts are found by numeric id, first in the active language pack,
// then in the compiled-in German set.
//
// Table files are resources/strings/*.txt: one "id<TAB>text" per line, "#" starts a
// comment line; in the text "\n", "\t" and "\\" stand for a line break, a tab and a
// backslash.

#include <QString>

namespace plat {

// The text of a string id; empty when no table holds it.
QString LoadResString(unsigned id);
// True when some table holds the id.
bool HasResString(unsigned id);

// A resource file by its path inside the resource set ("dialogs/257.ui"): the language
// pack's when it has one, else the German one. Empty when neither has it.
QString ResourcePath(const QString& relative);

// The folder language packs are looked up in: the program's folder, or the folder a test set.
QString LanguagePackFolder();
void SetLanguagePackFolder(const QString& folder);

// Makes "COM-TORVA_<code>.rcc" from the pack folder the resource source. A pack that is not a
// regular file, is too large or fails the check of its structure counts as missing. On
// failure the current language stays and false is returned.
bool LoadLanguagePack(const QString& code);
// Back to the compiled-in German set.
void UseBuiltInLanguage();
// The code of the active pack, empty for German.
QString ActiveLanguagePack();

}  // namespace plat
