/*
 * Proposes a .ste file name from the naming settings and a set. The option's low byte picks tag,
 * works number, date or a pattern with $AKZ$, $DAT$ and $WNR$. An empty result becomes the
 * untitled string, and forbidden characters become '_'. A nonzero second byte adds a letter suffix
 * naming a file not yet in the save folder.
 */
#include "model/SteFileName.h"

#include <QDir>
#include <QFileInfo>

#include "model/ExportText.h"
#include "model/ParameterSet.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
// The name of a set that has no file, as the close's question says it, in the program's language.
constexpr unsigned IDS_UNTITLED = 19102;

QString TagWithoutTrailingBlanks(const ParameterSet& set) {
    QString tag = BoundedText(set.szActuatorTag, 20);
    while (tag.endsWith(QLatin1Char(' '))) tag.chop(1);
    return tag;
}

QString DateText(const QDate& d) {
    // Zero-padded year-month-day, joined by '-', which is not a forbidden character.
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QString WorksNumberText(const ParameterSet& set) {
    return QString::number(qint64(set.nWorksNumber));
}

}  // namespace

bool HasForbiddenFileNameChar(const QString& text) {
    for (QChar c : text) {
        if (kForbidden.contains(c)) return true;
    }
    return false;
}

QString ProposeSteFileName() {
    return ProposeSteFileName(QDate::currentDate());
}

QString ProposeSteFileName(const QDate& today) {
    return ProposeSteFileName(today, g_ParameterSet);
}

QString ProposeSteFileName(const QDate& today, const ParameterSet& set) {
    const int option = CRegistryAcc::GetSTEDateinameOpt();
    // Option 0x104 gives choice 4, the pattern, with suffix 1. Choice 0 or an unknown choice
    // leaves the name empty, so the untitled string is used.
    const int choice = option & 0xFF;
    const int suffix = (option >> 8) & 0xFF;

    QString name;
    switch (choice) {
        case kSteNameTag:
            name = TagWithoutTrailingBlanks(set);
            break;
        case kSteNameWorksNumber:
            name = WorksNumberText(set);
            break;
        case kSteNameDate:
            name = DateText(today);
            break;
        case kSteNamePattern:
            name = CRegistryAcc::GetSTEDateinameText();
            name.replace(QLatin1String("$AKZ$"), TagWithoutTrailingBlanks(set));
            name.replace(QLatin1String("$DAT$"), DateText(today));
            name.replace(QLatin1String("$WNR$"), WorksNumberText(set));
            break;
        default:
            break;
    }
    if (name.isEmpty()) name = plat::LoadResString(IDS_UNTITLED);
    // Runs after the untitled fallback, so pattern text, tag and untitled string are all cleaned.
    for (QChar& c : name) {
        if (kForbidden.contains(c)) c = QLatin1Char('_');
    }

    if (suffix) {
        // Look in the folder the file will be saved in: the "Path" setting, or the current
        // folder where the save starts when the setting is empty.
        QString folder = CRegistryAcc::GetPath();
        if (folder.isEmpty()) folder = QDir::currentPath();
        QString candidate;
        // Tries name_a to name_z and keeps the first whose .ste file is absent from the folder.
        for (char16_t letter = u'a';; ++letter) {
            candidate = name + QLatin1Char('_') + QChar(letter);
            if (letter > u'z') break;  // '{' is taken whether or not it exists
            const QString path = plat::JoinPath(plat::LocalPath(folder), candidate + QStringLiteral(".ste"));
            if (!QFileInfo::exists(path)) break;
        }
        name = candidate;
    }
    return name + QStringLiteral(".ste");
}
