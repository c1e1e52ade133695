// Where the product-data file is looked for, and its start-up load with the one message.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/ProductData.h"
#include "platform/Settings.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsBroken = 62300;       // file, line, field, reason
constexpr unsigned kIdsUnreadable = 62301;   // file
constexpr unsigned kIdsReasonFirst = 62302;  // one reason per error kind, in their order

}  // namespace

std::vector<QString> ProductDataFolders() {
    std::vector<QString> folders;
    if (QCoreApplication::instance()) folders.push_back(QCoreApplication::applicationDirPath());
    const QString sub = QStringLiteral("/%1/%2").arg(QString::fromLatin1(plat::kSettingsOrganization),
                                                     QString::fromLatin1(plat::kSettingsApplication));
    // XDG_DATA_HOME first, then each folder of XDG_DATA_DIRS.
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // Relative entries are not allowed by the base directory rules: never the working folder.
        if (QDir::isAbsolutePath(base)) folders.push_back(base + sub);
    }
    return folders;
}

QString FindProductDataFile() {
    for (const QString& folder : ProductDataFolders()) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(kProductDataFileName);
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}

QString ProductDataErrorText(const ProductDataError& e) {
    if (e.kind == ProductDataError::Kind::Unreadable) return plat::LoadResString(kIdsUnreadable).arg(e.file);
    QString reason = plat::LoadResString(kIdsReasonFirst + unsigned(e.kind) - 1);
    if (!e.value.isEmpty() && e.kind == ProductDataError::Kind::BadValue) reason = reason.arg(e.value.left(40));
    return plat::LoadResString(kIdsBroken).arg(e.file, QString::number(e.line), e.field, reason);
}

QString LoadProductData(QString& message) {
    message.clear();
    const QString path = FindProductDataFile();
    if (path.isEmpty()) return QString();  // the built-in tables stay
    ProductDataError error;
    auto data = ReadProductDataFile(path, error);
    if (!data) {
        ClearProductData();
        message = ProductDataErrorText(error);
        return QString();
    }
    InstallProductData(std::move(*data));
    return path;
}
