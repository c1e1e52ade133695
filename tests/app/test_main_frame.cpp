#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTimer>

#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "platform/GuiTestApp.h"
#include "platform/Window.h"
#include "support/TestPaths.h"

TEST(MainFrame, ShowsTitleAndClosesCleanly) {
    QApplication* app = testing_support::GuiApp();
    // The frame writes its window state at close: into a folder of its own, never the user's.
    frame_test::ScopedSettings settings;
    auto* frame = new CMainFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_EQ(frame->windowTitle(), QString("PC Parametrierungsprogramm COM-TORVA"));
    EXPECT_EQ(plat::GetMainWnd(), frame);
    frame->show();

    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shot = folder + "/main_frame.png";
    EXPECT_TRUE(frame->grab().save(shot));
    EXPECT_FALSE(QPixmap(shot).isNull());

    // Closing the last window ends the event loop, and the frame is gone.
    QTimer::singleShot(0, frame, &QWidget::close);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(plat::GetMainWnd(), nullptr);
}
