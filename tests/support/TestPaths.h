#pragma once
// Where the tests find their data and the build's own files.

#include <QString>

namespace plat {

// The tests' data folder (tests/data of the checkout) and the build folder, each followed by
// `rest` (which starts with '/' when given). Only TestPaths.cpp knows the two folders, so no
// other compile depends on where the checkout lies and a compiler cache reuses the tests'
// compiles in a second checkout.
QString TestDataPath(const QString& rest = QString());
QString BuildPath(const QString& rest = QString());
// The checkout itself, for the few test files that lie beside the tests' sources.
QString SourcePath(const QString& rest = QString());

}  // namespace plat
