/*
 * Checks how COwnStatic captions paint and behave. In both plain and group-box form the text is
 * dark blue on the menu colour, and SetMarked(1) turns only the text cells yellow until
 * SetMarked(0). With SetOwnerDraw(true) the caption acts as a push button: it draws a pressed
 * state and emits clicked for a press and release inside it, but not for a release outside.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "ControlsTestSupport.h"
#include "controls/OwnStatic.h"

namespace own_static_test {

namespace {

using controls_test::CountPixels;
using controls_test::Grab;

const QColor kYellow(255, 255, 0);
const QColor kDarkBlue(10, 10, 100);

// name labels failures and the screenshot file; groupBox chooses between setTitle and setText.
struct Kind {
    const char* name;
    bool groupBox;
};

// Marking shows at the next repaint: the caption's text cells turn yellow, nothing else does,
// and unmarking brings the menu colour back.
TEST(OwnStatic, MarkedCaptionTextCellsTurnYellow) {
    for (const Kind kind : {Kind{"static", false}, Kind{"group_box", true}}) {
        QWidget page;
        page.resize(320, 120);
        COwnStatic caption(&page);
        caption.setGeometry(10, 10, 300, kind.groupBox ? 100 : 24);
        if (kind.groupBox)
            caption.setTitle(QStringLiteral("&Wartungsintervalle für Armatur"));
        else
            caption.setText(QStringLiteral("Projekt"));
        page.show();
        EXPECT_EQ(caption.IsGroupBox(), kind.groupBox);

        EXPECT_EQ(caption.TextColor(), kDarkBlue);
        EXPECT_EQ(caption.BackgroundColor(), COwnStatic::MenuColor());
        const QRect text = caption.TextRect();
        ASSERT_FALSE(text.isEmpty()) << kind.name;
        QImage image = Grab(caption);
        EXPECT_EQ(CountPixels(image, kYellow), 0) << kind.name;
        EXPECT_GT(CountPixels(image, kDarkBlue, text), 0) << kind.name;

        caption.SetMarked(1);
        EXPECT_TRUE(caption.IsMarked());
        EXPECT_EQ(caption.BackgroundColor(), kYellow);
        // The background turns yellow while the brush keeps the menu colour; the checks below
        // expect yellow only inside TextRect.
        EXPECT_EQ(caption.BrushColor(), COwnStatic::MenuColor());
        image = Grab(caption);
        // At least a third of the text rectangle must be yellow, and every yellow pixel in the
        // image must lie inside it.
        EXPECT_GT(CountPixels(image, kYellow, text), text.width() * text.height() / 3) << kind.name;
        EXPECT_EQ(CountPixels(image, kYellow), CountPixels(image, kYellow, text))
            << kind.name << ": yellow outside the text";
        controls_test::SaveScreenshot(page, QStringLiteral("own_static_%1_marked").arg(kind.name));

        caption.SetMarked(0);
        EXPECT_FALSE(caption.IsMarked());
        EXPECT_EQ(CountPixels(Grab(caption), kYellow), 0) << kind.name;
    }
}

TEST(OwnStatic, OwnerDrawnCaptionIsAPushButton) {
    QWidget page;
    page.resize(160, 50);
    COwnStatic button(&page);
    button.SetOwnerDraw(true);
    button.setText(QStringLiteral("HW Fehler"));
    button.setGeometry(10, 10, 120, 28);
    page.show();
    int clicks = 0;
    QObject::connect(&button, &COwnStatic::clicked, [&clicks] { ++clicks; });

    // (20, 10) lies inside the 120 x 28 button.
    const QPointF inside(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    // Grabbed between press and release to catch the pressed look.
    const QImage pressed = Grab(button);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, button.mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &release);
    EXPECT_EQ(clicks, 1);
    const QImage raised = Grab(button);
    EXPECT_NE(pressed, raised) << "the pressed state is drawn";
    EXPECT_GT(CountPixels(raised, kDarkBlue), 0);
    controls_test::SaveScreenshot(page, "own_static_button");

    // Released outside: no click.
    QCoreApplication::sendEvent(&button, &press);
    // x 500 lies past the 120-wide button, so this release ends the press without a click.
    const QPointF outside(500, 10);
    QMouseEvent away(QEvent::MouseButtonRelease, outside, button.mapToGlobal(outside), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &away);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

}  // namespace own_static_test
