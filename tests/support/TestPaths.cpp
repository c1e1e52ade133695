/*
 * Each function appends `rest` unchanged to a folder macro set by the build, so `rest` supplies
 * any separating slash.
 */
#include "support/TestPaths.h"

namespace plat {

QString TestDataPath(const QString& rest) {
    return QStringLiteral(COMTORVA_TEST_DATA_DIR) + rest;
}

QString BuildPath(const QString& rest) {
    return QStringLiteral(COMTORVA_BUILD_DIR) + rest;
}

QString SourcePath(const QString& rest) {
    return QStringLiteral(COMTORVA_SOURCE_DIR) + rest;
}

}  // namespace plat
