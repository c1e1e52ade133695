// Where the progress window stands while a question or dialog is open: never over any part of
// it and wholly on the screen, beside it where there is room, else in another free place, else
// nowhere (it then stands below the question).
#include <gtest/gtest.h>

#include <optional>

#include "dialogs/DiaSerPlacement.h"

namespace {

struct PlacementCase {
    const char* what;
    QRect area;
    QRect question;
    QSize frame;
    std::optional<QPoint> expected;
};

// The progress window's frame as the window system shows it: 498 x 133 with title bar.
const QSize kProgress(498, 133);
const QRect kScreen1280(0, 0, 1280, 1024);
const QRect kLaptop(0, 0, 1366, 768);
// A laptop screen with a 30-pixel panel at its bottom.
const QRect kLaptopPanel(0, 0, 1366, 738);

const PlacementCase kCases[] = {
    {"a small question with room to its right", kScreen1280, QRect(100, 200, 400, 150), kProgress, QPoint(500, 200)},
    {"no room to the right: left of it", kScreen1280, QRect(700, 200, 400, 150), kProgress, QPoint(202, 200)},
    // The close's question centred on a 1280-wide screen: neither side has room for the window.
    {"no room on either side: below it", kScreen1280, QRect(365, 353, 502, 107), kProgress, QPoint(365, 460)},
    {"no room beside or below: above it", kScreen1280, QRect(365, 800, 502, 224), kProgress, QPoint(365, 667)},
    // A big file dialog on a laptop with the main window maximised.
    {"a big dialog on a laptop: below it", kLaptopPanel, QRect(200, 100, 1000, 450), kProgress, QPoint(200, 550)},
    {"right of it near the bottom: moved up along its side", kScreen1280, QRect(100, 950, 400, 74), kProgress,
     QPoint(500, 891)},
    {"a question reaching over the screen's edge: below it, moved along onto the screen", kScreen1280,
     QRect(-50, 100, 1000, 700), kProgress, QPoint(0, 800)},
    {"the question fills all but a strip too narrow", kLaptop, QRect(0, 0, 1366, 700), kProgress, std::nullopt},
    {"the question fills the screen", kLaptop, kLaptop, kProgress, std::nullopt},
    {"a window larger than the screen", QRect(0, 0, 400, 100), QRect(0, 0, 10, 10), kProgress, std::nullopt},
    {"a second screen to the right of the first", QRect(1280, 0, 1366, 768), QRect(1500, 100, 400, 150), kProgress,
     QPoint(1900, 100)},
    {"no screen known: right of it", QRect(), QRect(10, 20, 100, 50), kProgress, QPoint(110, 20)},
};

TEST(DiaSerPlacement, StandsClearOfTheQuestionWhollyOnTheScreenOrNowhere) {
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::optional<QPoint> at = PlaceClearOf(c.area, c.question, c.frame);
        ASSERT_EQ(at.has_value(), c.expected.has_value());
        if (!at) continue;
        EXPECT_EQ(*at, *c.expected);
        const QRect placed(*at, c.frame);
        EXPECT_FALSE(placed.intersects(c.question)) << "covers part of the question";
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(placed)) << "not wholly on the screen";
        }
    }
}

// Wherever a free place exists the window finds one: every position of a question on a small
// screen, checked against a search of every place on it.
TEST(DiaSerPlacement, FindsAFreePlaceWheneverTheScreenHasOne) {
    const QRect area(0, 0, 120, 90);
    const QSize frame(40, 30);
    for (int w : {20, 60, 100}) {
        for (int h : {20, 50, 70}) {
            for (int x = -10; x <= 120 - w + 10; x += 5) {
                for (int y = -10; y <= 90 - h + 10; y += 5) {
                    const QRect question(x, y, w, h);
                    bool anyFree = false;
                    for (int px = 0; px + frame.width() <= 120 && !anyFree; ++px)
                        for (int py = 0; py + frame.height() <= 90 && !anyFree; ++py)
                            anyFree = !QRect(QPoint(px, py), frame).intersects(question);
                    const std::optional<QPoint> at = PlaceClearOf(area, question, frame);
                    ASSERT_EQ(at.has_value(), anyFree) << x << "," << y << " " << w << "x" << h;
                    if (!at) continue;
                    EXPECT_FALSE(QRect(*at, frame).intersects(question));
                    EXPECT_TRUE(area.contains(QRect(*at, frame)));
                }
            }
        }
    }
}

// With no free place the window stands below the question, where it shows most of itself: a tall
// dialog centred on a laptop screen leaves a strip on either side, and the window's right part,
// with its Cancel, shows to the right of the dialog.
TEST(DiaSerPlacement, BelowTheQuestionItShowsMostOfItself) {
    struct Case {
        const char* what;
        QRect area;
        QRect question;
        QPoint expected;
    };
    const Case cases[] = {
        {"a tall dialog centred on a laptop: at the screen's right edge", kLaptopPanel, QRect(383, 20, 600, 700),
         QPoint(868, 20)},
        {"a tall dialog right of the middle: at the screen's left edge", kLaptopPanel, QRect(450, 20, 600, 700),
         QPoint(0, 20)},
        {"a wide dialog near the top: at the screen's bottom edge", kLaptopPanel, QRect(20, 10, 1340, 650),
         QPoint(20, 605)},
        {"the whole screen covered: right of it, moved onto the screen", kLaptop, kLaptop, QPoint(868, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(PlaceClearOf(c.area, c.question, kProgress).has_value());
        const QPoint at = PlaceLeastCovered(c.area, c.question, kProgress);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(c.area.contains(QRect(at, kProgress)));
    }
}

}  // namespace
