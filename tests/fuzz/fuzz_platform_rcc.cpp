// A language pack file as a whole: the input is "COM-TORVA_<code>.rcc" itself, header, tree,
// names and data. The program either refuses it (as a missing pack) or takes it; a pack it
// takes must be safe for Qt to walk, so the harness lists every folder, reads every file and
// looks up texts and paths the way the program does, then goes back to the built-in language.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "FuzzApp.h"
#include "platform/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::EnsureApplication();
    static QTemporaryDir folder;
    plat::SetLanguagePackFolder(folder.path());
    {
        QFile f(folder.filePath(QStringLiteral("COM-TORVA_FZ.rcc")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        if (size && f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) std::abort();
    }
    if (plat::LoadLanguagePack(QStringLiteral("FZ"))) {
        QDirIterator it(QStringLiteral(":/pack"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) (void)f.readAll().size();
        }
        for (unsigned id : {0u, 10036u, 10346u, 61697u, 0xFFFFFFFFu}) (void)plat::LoadResString(id);
        for (const char* path : {"strings/app.txt", "menus/128.menu", "dialogs/257.ui", "x", ""})
            (void)plat::ResourcePath(QString::fromLatin1(path));
    } else if (plat::ActiveLanguagePack() != QString()) {
        std::abort();  // a refused pack leaves the language as it was
    }
    plat::UseBuiltInLanguage();
    return 0;
}
