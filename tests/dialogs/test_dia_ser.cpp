// The transfer-progress window: template, range and position, Cancel asking first, and a
// window that comes and goes while the object stays.

#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QPushButton>

#include "../platform/GuiTestApp.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobGlobals.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace dia_ser_test {

namespace {

// The fixture clears g_bAbortRequested before each test. TearDown destroys any window a test left
// open, so every test starts with the object but no window.
class DiaSer : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_bAbortRequested = 0;
    }
    void TearDown() override { dlg.DestroyWindow(); }
    // Bar reaches through Window(), so it is only usable after Start has created the window.
    QProgressBar* Bar() const { return dlg.Window()->GetDlgItemAs<QProgressBar>(CDiaSer::kIdProgress); }

    plat::MessageRecorder messages;
    CDiaSer dlg;
};

TEST_F(DiaSer, TemplateHoldsItsControls) {
    EXPECT_TRUE(
        plat::CheckTemplateFile(plat::DialogTemplatePath(CDiaSer::kTemplateId), CDiaSer::kTemplateId).isEmpty());
}

// The window exists only between Start and DestroyWindow. The bar's range is 0 to the count given
// to Start, and it starts at 0.
TEST_F(DiaSer, StartShowsTitleAndRangeAndKeepsTheBarWithin) {
    EXPECT_FALSE(dlg.Exists());
    dlg.SetPos(3);  // no window: nothing happens
    dlg.Start(QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"), 310);
    ASSERT_TRUE(dlg.Exists());
    EXPECT_EQ(dlg.Window()->windowTitle(), QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"));
    // Wide enough for the whole title beside the window buttons.
    EXPECT_GT(dlg.Window()->width(), dlg.Window()->fontMetrics().horizontalAdvance(dlg.Window()->windowTitle()) + 100);
    EXPECT_EQ(Bar()->maximum(), 310);
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_FALSE(dlg.Window()->GetDlgItem(CDiaSer::kIdText)->isVisibleTo(dlg.Window()));
    dlg.SetPos(120);
    EXPECT_EQ(Bar()->value(), 120);
    // 500 lies past the range of 310, and the bar ends at its maximum. A second DestroyWindow with
    // no window returns false.
    dlg.SetPos(500);
    EXPECT_EQ(Bar()->value(), 310);
    QDir().mkpath(plat::BuildPath(QStringLiteral("/screenshots")));
    dlg.Window()->grab().save(plat::BuildPath(QStringLiteral("/screenshots/dia_ser_159.png")));
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(dlg.Exists());
    EXPECT_FALSE(dlg.DestroyWindow());
}

// Box 10013 asks first. IDNO leaves the abort flag at 0 and the window up. IDYES sets
// g_bAbortRequested to 1, and IsAbortRequested then reports it.
TEST_F(DiaSer, CancelAsksAndOnlyYesRaisesTheAbortRequest) {
    dlg.Start(QStringLiteral("x"), 5);
    auto* cancel = dlg.Window()->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
    ASSERT_NE(cancel, nullptr);

    messages.QueueAnswer(plat::IDNO);
    cancel->click();
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
    EXPECT_EQ(g_bAbortRequested, 0);
    EXPECT_TRUE(dlg.Exists());

    messages.QueueAnswer(plat::IDYES);
    cancel->click();
    EXPECT_EQ(g_bAbortRequested, 1);
    EXPECT_TRUE(dlg.Exists());  // hidden until the job takes it down
    EXPECT_TRUE(dlg.IsAbortRequested());
    EXPECT_TRUE(dlg.DestroyWindow());
}

}  // namespace

}  // namespace dia_ser_test
