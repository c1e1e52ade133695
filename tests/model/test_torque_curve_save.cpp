// Saving a torque-curve file over an older one goes through a temporary file: a save that
// fails leaves the older file as it was, and no temporary file behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/Globals.h"
#include "model/TorqueCurveFile.h"
#include "platform/Paths.h"

namespace {

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TorqueCurveSave, FailedSaveKeepsTheOlderFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("4711_TGraph.xls");
    g_TorqueCurves = TorqueCurves{};
    g_TorqueCurveInfo = {"1.0", 10, "8QA7305-0EB20-4AB1", 0};
    ASSERT_TRUE(SaveTorqueCurveFile(path));
    const QByteArray older = Content(path);
    ASSERT_GT(older.size(), 1000);

    // Read-only, even for root: the save is refused and the older file stays as it was.
    for (auto& curve : g_TorqueCurves.adCurve) curve.fill(1234.5);  // a different, longer file
    ASSERT_TRUE(plat::SetReadOnly(path, true));
    EXPECT_FALSE(SaveTorqueCurveFile(path));
    ASSERT_TRUE(plat::SetReadOnly(path, false));
    EXPECT_EQ(Content(path), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("4711_TGraph.xls")});

    // Nothing in the way: the new curves replace the older file.
    ASSERT_TRUE(SaveTorqueCurveFile(path));
    EXPECT_NE(Content(path), older);
    ASSERT_EQ(LoadTorqueCurveFile(path), CurveLoadResult::Loaded);
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[0][0], 1234.5);
}

}  // namespace
