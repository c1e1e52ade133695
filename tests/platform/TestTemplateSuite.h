#pragma once
// A test suite whose dialogs come from the test templates in tests/data/dialogs_test.

#include <gtest/gtest.h>

#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

namespace testing_support {

class TestTemplateSuite : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        GuiApp();
        plat::SetDialogTemplateFolder(plat::TestDataPath(QStringLiteral("/dialogs_test")));
    }
    static void TearDownTestSuite() { plat::SetDialogTemplateFolder(QString()); }
};

}  // namespace testing_support
