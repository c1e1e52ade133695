// The page base: the control-state map and the yellow mark of the navigation tree.

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "controls/OwnControls.h"
#include "controls/OwnStatic.h"
#include "pages/ParDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"

namespace par_dialog_test {

namespace {

// The three ids match the ctrlId numbers in kTemplate: kCaption1 is a captioned group box,
// kCaption2 a plain caption, and kEdit a line edit, which is a control of another kind for the
// marking test.
constexpr unsigned kCaption1 = 7001;
constexpr unsigned kCaption2 = 7002;
constexpr unsigned kEdit = 7003;

// SetUp writes this text to a temporary folder as 9301.ui, the same id TestPage hands its base, so
// CreatePage builds from it. The button with id 1 is the dialog's default, so a plain dialog would
// take Return as accepting it.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>P</class>
<widget class="QDialog" name="P"><property name="ctrlId" stdset="0"><number>9301</number></property>
<widget class="COwnStatic" name="c1"><property name="ctrlId" stdset="0"><number>7001</number></property>
<property name="title"><string>Gruppe 1</string></property><property name="groupBox"><bool>true</bool></property></widget>
<widget class="COwnStatic" name="c2"><property name="ctrlId" stdset="0"><number>7002</number></property>
<property name="text"><string>Beschriftung</string></property></widget>
<widget class="QLineEdit" name="e"><property name="ctrlId" stdset="0"><number>7003</number></property></widget>
<widget class="QPushButton" name="ok"><property name="ctrlId" stdset="0"><number>1</number></property>
<property name="text"><string>OK</string></property><property name="default"><bool>true</bool></property></widget>
</widget>
<customwidgets><customwidget><class>COwnStatic</class><extends>QLabel</extends><header>controls/OwnStatic.h</header></customwidget></customwidgets>
<resources/><connections/></ui>)";

// A minimal page. CreatePage only builds the template's controls under the host, and DoUpdatePage
// does nothing, so the tests see only the base's behaviour.
class TestPage : public CParDialog {
public:
    TestPage() : CParDialog(9301) {}
    bool CreatePage(QWidget* view, CParDoc*) override { return CreateChild(view); }
    void DoUpdatePage(int) override {}
};

class ParDialogTest : public ::testing::Test {
protected:
    // The template must be written and its folder set before CreatePage reads it. The own controls
    // are registered first so the COwnStatic entries are created as that class, which Caption
    // casts to.
    void SetUp() override {
        testing_support::GuiApp();
        RegisterOwnControls();
        ASSERT_TRUE(m_dir.isValid());
        QFile f(m_dir.filePath("9301.ui"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
        f.close();
        plat::SetDialogTemplateFolder(m_dir.path());
        ASSERT_TRUE(m_page.CreatePage(&m_host, nullptr));
        m_host.show();
    }
    // Clears the folder so later tests do not look for templates in a temporary directory that is
    // deleted with this fixture.
    void TearDown() override { plat::SetDialogTemplateFolder(QString()); }
    COwnStatic* Caption(unsigned id) { return m_page.GetDlgItemAs<COwnStatic>(int(id)); }

    // Members are built in declaration order, and no QWidget may be constructed before a
    // QApplication exists.
    QApplication* m_app = testing_support::GuiApp();  // before the first widget member
    QTemporaryDir m_dir;
    QWidget m_host;
    TestPage m_page;
};

}  // namespace

// Each call to GetDlgItemTracked returns the same control as GetDlgItem and records the given
// state. The latest record wins: state 2 reads as hidden, while 0, 1 and 3 read as shown. Going 2,
// then 1, then 0, then 2 again flips the result back to hidden.
TEST_F(ParDialogTest, ControlStateMap) {
    EXPECT_EQ(m_page.IsItemShown(kCaption1), 1) << "an id never touched counts as shown";
    EXPECT_EQ(m_page.ItemStateOf(kCaption1), -1);
    struct Case {
        unsigned state;
        int shown;
    };
    for (const Case& c : {Case{2, 0}, Case{1, 1}, Case{0, 1}, Case{2, 0}, Case{3, 1}}) {
        EXPECT_EQ(m_page.GetDlgItemTracked(kCaption1, c.state), m_page.GetDlgItem(int(kCaption1)));
        EXPECT_EQ(m_page.IsItemShown(kCaption1), c.shown) << c.state;
        EXPECT_EQ(m_page.ItemStateOf(kCaption1), int(c.state));
    }
    // An id without a control is recorded all the same.
    EXPECT_EQ(m_page.GetDlgItemTracked(4711, 2), nullptr);
    EXPECT_EQ(m_page.IsItemShown(4711), 0);
}

TEST_F(ParDialogTest, MarkItemMovesTheHighlight) {
    // Remark with nothing marked behaves as a plain mark.
    m_page.MarkItem(kCaption1, 1);
    EXPECT_TRUE(Caption(kCaption1)->IsMarked());
    EXPECT_EQ(m_page.GetMarkedId(), kCaption1);

    m_page.MarkItem(kCaption2, 0);
    EXPECT_FALSE(Caption(kCaption1)->IsMarked());
    EXPECT_TRUE(Caption(kCaption2)->IsMarked());
    // Moving the mark leaves the previously marked caption with a recorded state of 0.
    EXPECT_EQ(m_page.ItemStateOf(kCaption1), 0);

    // Remark keeps the marked control and ignores the id given.
    m_page.MarkItem(kCaption1, 1);
    EXPECT_TRUE(Caption(kCaption2)->IsMarked());
    EXPECT_FALSE(Caption(kCaption1)->IsMarked());

    // An id without a control clears the highlight; the old id stays remembered.
    m_page.MarkItem(10000, 0);
    EXPECT_FALSE(Caption(kCaption1)->IsMarked());
    EXPECT_FALSE(Caption(kCaption2)->IsMarked());
    EXPECT_EQ(m_page.GetMarkedId(), kCaption2);
    // Even an id with no control gets a recorded state.
    EXPECT_EQ(m_page.ItemStateOf(10000), 0);

    // A control of another kind is remembered but gets no highlight.
    m_page.MarkItem(kEdit, 0);
    EXPECT_EQ(m_page.GetMarkedId(), kEdit);
    EXPECT_FALSE(Caption(kCaption2)->IsMarked());
}

// Setting the geometry gives the caption an area to paint. Any single pure yellow pixel in the
// grabbed image passes, so the test does not depend on the exact layout the style draws.
TEST_F(ParDialogTest, MarkedCaptionIsPaintedYellow) {
    m_page.resize(300, 200);
    Caption(kCaption2)->setGeometry(10, 10, 150, 20);
    m_page.MarkItem(kCaption2, 0);
    const QImage image = Caption(kCaption2)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) yellow += image.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 0);
}

// The keys go straight to the page. A QDialog would close on Escape and, with a default button
// present, on Return, so the page must still be visible and still report itself a window
// afterwards.
TEST_F(ParDialogTest, EnterAndEscapeNeverCloseAPage) {
    ASSERT_TRUE(m_page.isVisible());
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_page, &press);
    }
    EXPECT_TRUE(m_page.isVisible());
    EXPECT_TRUE(m_page.IsWindow());
}

}  // namespace par_dialog_test
