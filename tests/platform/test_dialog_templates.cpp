/*
 * Checks dialog templates. CheckTemplateFile reports problems in a .ui file, such as a missing,
 * duplicate or non-integer ctrlId, or a root id that differs from the number in the file name.
 * LoadTemplateFile must then build widgets in which FindControl finds each id at the widget that
 * carries it. The bad fixtures prove each problem is reported.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

using namespace plat;

namespace {

// Checks the file and loads it: every id the check saw must be found in the loaded widgets.
QStringList CheckAndLoad(const QString& path) {
    // The file name gives the template id, so 9001.ui is 9001; a name that is no number gives 0.
    const int templateId = QFileInfo(path).baseName().toInt();
    QStringList problems = CheckTemplateFile(path, templateId);
    // Loading is skipped when the check already failed.
    if (!problems.isEmpty()) return problems;
    QString error;
    std::unique_ptr<QWidget> root(LoadTemplateFile(path, nullptr, false, &error));
    if (!root) return {error};
    if (ControlId(root.get()) != templateId) problems << path + ": loaded root has no template id";
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const int id = ControlId(w, IDC_STATIC);
        // Widgets without an id read as IDC_STATIC and are skipped. For the rest, the lookup must
        // return this very widget, which a duplicate id would break.
        if (id != IDC_STATIC && FindControl(root.get(), id) != w) problems << path + ": control not found by id";
    }
    return problems;
}

QStringList TemplatesIn(const QString& folder) {
    QStringList paths;
    // Only .ui files, sorted by name.
    for (const QString& name : QDir(folder).entryList({"*.ui"}, QDir::Files, QDir::Name)) paths << folder + "/" + name;
    return paths;
}

}  // namespace

TEST(DialogTemplates, EveryTemplateOfTheProgramHasUniqueControlIds) {
    testing_support::GuiApp();
    // The compiled-in set; with no templates yet this checks nothing, the fixtures below prove
    // the check itself.
    for (const QString& path : TemplatesIn(":/de/dialogs")) {
        const QStringList problems = CheckAndLoad(path);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST(DialogTemplates, TestTemplatesPass) {
    testing_support::GuiApp();
    // The loader must know every class the templates use, and a plain QWidget is enough here.
    RegisterControlClass("TestGauge", [](QWidget* parent) { return new QWidget(parent); });
    const QStringList paths = TemplatesIn(plat::TestDataPath(QStringLiteral("/dialogs_test")));
    // An empty folder would let the loop pass while checking nothing.
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        const QStringList problems = CheckAndLoad(path);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST(DialogTemplates, BadTemplatesAreRejected) {
    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"9100.ui", "\"edNoId\" has no ctrlId"},
        {"9101.ui", "ctrlId 1001 used by \"edA\" and \"chkB\""},
        {"9102.ui", "root ctrlId 9999, expected 9102"},
        {"9103.ui", "\"edS\" has a ctrlId that is not an int"},
    };
    for (const auto& c : cases) {
        const QString path = plat::TestDataPath(QStringLiteral("/dialogs_bad/")) + c.file;
        const QStringList problems = CheckTemplateFile(path, QFileInfo(path).baseName().toInt());
        // 9103.ui yields two problems and the others one each.
        EXPECT_EQ(problems.size(), c.file == QString("9103.ui") ? 2 : 1) << problems.join('\n').toStdString();
        EXPECT_TRUE(problems.join('\n').contains(c.problem)) << c.file << ": " << problems.join('\n').toStdString();
    }
    // Exactly four bad fixtures exist, so each is covered by a case above.
    EXPECT_EQ(TemplatesIn(plat::TestDataPath(QStringLiteral("/dialogs_bad"))).size(), 4);
}
