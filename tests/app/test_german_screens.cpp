// Screens of the German user interface for review (build/screenshots): Qt's own file dialog
// and a Yes/No box speak German, and the "Feldbus" and "Gerätezustand" pages at the default
// font.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/Language.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "pages/PageTable.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "support/TestPaths.h"

namespace german_screens_test {

namespace {

// Creates the screenshots folder when needed and saves a grab of the widget. The && stops at the
// first failure and returns false.
bool Save(QWidget* w, const QString& name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    return QDir().mkpath(folder) && w->grab().save(folder + u'/' + name);
}

class GermanScreens : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Skips when Qt's German catalogue is missing. Otherwise the German Qt translations are
        // installed, and TearDown puts back the English ones.
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
        ASSERT_TRUE(InstallQtTranslations(LANG_GERMAN));
    }
    void TearDown() override {
        InstallQtTranslations(LANG_ENGLISH);
        FrameTest::TearDown();
    }
};

}  // namespace

TEST_F(GermanScreens, QtFileDialogAndYesNoBoxInGerman) {
    CMainFrame frame;
    frame.show();

    QStringList buttons;
    // The zero timer runs inside the modal box's event loop. It collects the button texts, saves a
    // picture and answers No, so MessageBoxText returns IDNO.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        EXPECT_TRUE(Save(box, "yes_no_de.png"));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(
        plat::MessageBoxText(QStringLiteral("Parametersatz speichern?"), 0, plat::MB_YESNO | plat::MB_ICONQUESTION),
        plat::IDNO);
    EXPECT_TRUE(buttons.contains("&Ja")) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains("&Nein")) << buttons.join(", ").toStdString();

    QStringList texts;
    // Same approach for the file dialog: its button and label texts are collected, then reject
    // makes RunFileDialog return an empty path.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) texts << b->text();
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(Save(dialog, "file_dialog_de.png"));
        dialog->reject();
    });
    plat::FileDialogRequest request;
    request.folder = QDir::tempPath();
    request.filters = {QStringLiteral("COM-TORVA-Dateien (*.ste)")};
    EXPECT_TRUE(plat::RunFileDialog(request).isEmpty());
    EXPECT_TRUE(texts.contains("Abbrechen")) << texts.join(", ").toStdString();
    // The file name label may or may not carry a mnemonic, so both forms are accepted.
    EXPECT_TRUE(texts.contains("Dateiname:") || texts.contains("Datei&name:")) << texts.join(", ").toStdString();
}

TEST_F(GermanScreens, FieldbusAndDeviceStatePages) {
    CMainFrame frame;
    frame.resize(1120, 770);
    frame.show();
    QCoreApplication::processEvents();
    const std::pair<int, const char*> pages[] = {
        {kTabBusstatus, "feldbus_de.png"},          {kTabGeraetezustand, "geraetezustand_de.png"},
        {kTabEinAusgaenge, "ein_ausgaenge_de.png"}, {kTabSonstiges, "sonstiges_de.png"},
        {kTabKurvenaufnahme, "m_kurve_de.png"},     {kTabBeobachten, "b_und_b_de.png"},
    };
    // Each page is selected and events are processed so it is laid out and painted before the
    // whole frame is grabbed.
    for (const auto& [tab, name] : pages) {
        frame.GetParView()->SelectPage(tab, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Save(&frame, name));
    }
}

// Finds the language popup by its caption and checks each language's name in its own script.
TEST_F(GermanScreens, LanguageMenuShowsEachLanguageInItsOwnScript) {
    CMainFrame frame;
    frame.show();
    QMenu* languages = nullptr;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("DE/EN/CS/PL/ZH/RU")) languages = a->menu();
    ASSERT_NE(languages, nullptr);
    QStringList names;
    for (QAction* a : languages->actions()) names << a->text();
    EXPECT_EQ(names, QStringList({"&Deutsch", "&English", "&Česky", "&Polski", "中文", "Pусский"}));
    // The menu is popped up at the window's origin so it can be grabbed, then hidden again.
    languages->popup(frame.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Save(languages, "language_menu.png"));
    languages->hide();
}

}  // namespace german_screens_test
