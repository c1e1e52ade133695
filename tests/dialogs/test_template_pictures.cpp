// The pictures of two templates that carry no control id of their own: the icon beside the
// progress bar and the dial behind the potentiometer deviation display.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "dialogs/DiaJustierungPoti.h"
#include "dialogs/DiaSer.h"
#include "platform/GuiTestApp.h"

namespace template_pictures_test {

namespace {

bool PictureShown(const QLabel* label) {
    return label && !label->pixmap().isNull() && label->isVisible() && label->width() > 0 && label->height() > 0;
}

TEST(TemplatePictures, ProgressWindowShowsItsIcon) {
    testing_support::GuiApp();
    CDiaSer dlg;
    dlg.Start(QStringLiteral("Parametrierdaten aus dem Antrieb lesen"), 5);
    ASSERT_TRUE(dlg.Exists());
    EXPECT_TRUE(PictureShown(dlg.Window()->findChild<QLabel*>(QStringLiteral("icon"))));
    dlg.DestroyWindow();
}

TEST(TemplatePictures, DeviationDisplayStandsOnItsBackground) {
    testing_support::GuiApp();
    CDiaJustierungPoti dlg;
    QTimer::singleShot(0, &dlg, [&] {
        const auto* background = dlg.findChild<QLabel*>(QStringLiteral("imgBackground"));
        EXPECT_TRUE(PictureShown(background));
        const QWidget* value = dlg.GetDlgItem(CDiaJustierungPoti::IDC_STATIC_VALUE);
        ASSERT_TRUE(background && value);
        // Behind the figures, not beside them.
        EXPECT_TRUE(background->isAncestorOf(value));
        EXPECT_TRUE(background->rect().contains(QRect(value->mapTo(background, QPoint()), value->size())));
        dlg.EndDialog(plat::IDOK);
    });
    dlg.DoModal();
}

}  // namespace

}  // namespace template_pictures_test
