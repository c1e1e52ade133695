/*
 * Starts the application with a stored language id of 7 and a port, then grabs the main window
 * into a screenshot. It runs the English language command through the router and grabs the window
 * again, then switches back to German. Each step checks the menu bar's first title and the window
 * title, and after the English step also the stored language id.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMenuBar>
#include <QPixmap>

#include "StartupTestSupport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "support/TestPaths.h"

namespace language_screens_test {

using testing_support::StartupFixture;

namespace {

class LanguageScreens : public StartupFixture {};

// Saves the widget's rendering as a PNG in the build path's screenshots folder, which it creates
// first; an empty result means the save failed.
QString Grab(QWidget* w, const QString& name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    return w->grab().save(path) ? path : QString();
}

}  // namespace

TEST_F(LanguageScreens, MainWindowInGermanThenEnglish) {
    CRegistryAcc::SetLanId(7);
    CRegistryAcc::SetPort(1);
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->menuBar()->actions().first()->text(), QString("&Datei"));
    const QString de = Grab(frame, "main_window_de.png");
    ASSERT_FALSE(de.isEmpty());
    EXPECT_FALSE(QPixmap(de).isNull());

    // The language command of the menu.
    ASSERT_TRUE(frame->Router().Execute(ID_LANG_ENGLISH));
    EXPECT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    EXPECT_EQ(frame->windowTitle(), QString("PC Parameterisation Program COM-TORVA"));
    EXPECT_EQ(frame->menuBar()->actions().first()->text(), QString("&File"));
    EXPECT_EQ(CRegistryAcc::GetLanId(), 9);
    const QString en = Grab(frame, "main_window_en.png");
    ASSERT_FALSE(en.isEmpty());
    EXPECT_FALSE(QPixmap(en).isNull());

    // And back: the own resources again.
    ASSERT_TRUE(frame->Router().Execute(ID_LANG_GERMAN));
    EXPECT_EQ(frame->windowTitle(), QString("PC Parametrierungsprogramm COM-TORVA"));
    EXPECT_EQ(frame->menuBar()->actions().first()->text(), QString("&Datei"));
}

}  // namespace language_screens_test
