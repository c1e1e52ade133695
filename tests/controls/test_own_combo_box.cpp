/*
 * Checks COwnComboBox: items come from string-table ids added with AddResString and are found
 * again by id, item keys and values sit in their own arrays beside the items, selecting from code
 * leaves currentIndexChanged silent, field and item heights can be taken from a standard combo
 * box, and the closed box draws its selection in dark blue. Fill resets the box first, so each
 * call leaves exactly the listed ids in order.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QStyleOptionComboBox>

#include "ControlsTestSupport.h"
#include "controls/OwnComboBox.h"
#include "platform/Strings.h"

namespace {

using controls_test::CountPixels;
using controls_test::Grab;

constexpr unsigned kIdA = 41101;
constexpr unsigned kIdB = 41103;
constexpr unsigned kIdC = 41104;
constexpr QColor kDarkBlue(10, 10, 100);

// A list as a page fills it: ids with their string-table texts.
void Fill(COwnComboBox& box, std::initializer_list<unsigned> ids) {
    box.ResetItems();
    for (unsigned id : ids) box.AddResString(id);
}

TEST(OwnComboBox, ItemsAreStringTableEntriesFoundById) {
    COwnComboBox box;
    // kIdA sits at 0 and at 2, so a search starting after 0 still has a match to find.
    Fill(box, {kIdA, kIdB, kIdA, kIdC});
    ASSERT_EQ(box.GetCount(), 4);
    EXPECT_EQ(box.itemText(1), plat::LoadResString(kIdB));
    EXPECT_FALSE(box.itemText(1).isEmpty());

    struct Case {
        int start;
        unsigned id;
        int expected;
    };
    // The search starts after the given index: from -1 it begins at 0, from 0 it finds the second
    // kIdA at 2; a start of 10, past the end, finds nothing, and -5 behaves like -1.
    const Case cases[] = {
        {-1, kIdA, 0}, {0, kIdA, 2},    {2, kIdA, -1},  {-1, kIdC, 3},
        {3, kIdC, -1}, {-1, 12345, -1}, {10, kIdA, -1}, {-5, kIdB, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.FindStringId(c.start, c.id), c.expected) << "start " << c.start << " id " << c.id;
    }
    // Indexes outside 0..3 give id 0.
    EXPECT_EQ(box.GetItemStringId(-1), 0u);
    EXPECT_EQ(box.GetItemStringId(4), 0u);
}

TEST(OwnComboBox, FillingSelectsNothingAndSelectingFromCodeSendsNoNotification) {
    COwnComboBox box;
    int changed = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&changed] { ++changed; });
    Fill(box, {kIdA, kIdB});
    EXPECT_EQ(box.GetCurSel(), -1);

    EXPECT_EQ(box.SetCurSel(box.FindStringId(-1, kIdB)), 1);
    EXPECT_EQ(box.GetItemStringId(box.GetCurSel()), kIdB);
    // An index past the end returns -1 and clears the selection instead of keeping item 1.
    EXPECT_EQ(box.SetCurSel(7), -1);
    EXPECT_EQ(box.GetCurSel(), -1);

    box.ResetItems();
    EXPECT_EQ(box.FindStringId(-1, kIdA), -1);
    EXPECT_EQ(box.SetCurSel(box.FindStringId(-1, kIdA)), -1);
    EXPECT_EQ(box.GetCount(), 0);
    // None of the selections or the reset above emitted currentIndexChanged.
    EXPECT_EQ(changed, 0);
}

TEST(OwnComboBox, KeysAndValuesAreSeparateArrays) {
    COwnComboBox box;
    Fill(box, {kIdA, kIdB, kIdC});
    box.AddItemKey(7);
    box.AddItemKey(9);
    for (unsigned v : {70u, 90u, 110u}) box.AddItemValue(v);

    struct Case {
        int index;
        unsigned key;
        unsigned value;
    };
    // Index 2 has a value but no key: it counts as having neither.
    const Case cases[] = {{0, 7, 70}, {1, 9, 90}, {2, 0, 0}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(box.GetItemKey(c.index), c.key) << c.index;
        EXPECT_EQ(box.GetItemValue(c.index), c.value) << c.index;
    }
    EXPECT_EQ(box.FindItemKey(9), 1);
    // 70 is a value, not a key, so searching the keys for it finds nothing.
    EXPECT_EQ(box.FindItemKey(70), -1);

    // More keys than values: the value array must not be read past its end.
    box.ResetItems();
    box.AddItemKey(1);
    box.AddItemKey(2);
    box.AddItemValue(5);
    // Item 0 has both; item 1 has a key but no value and reads 0.
    EXPECT_EQ(box.GetItemValue(0), 5u);
    EXPECT_EQ(box.GetItemValue(1), 0u);

    box.ResetItems();
    EXPECT_EQ(box.FindItemKey(1), -1);
    EXPECT_EQ(box.GetItemKey(0), 0u);
}

TEST(OwnComboBox, HeightsComeFromAStandardComboBox) {
    QComboBox standard;
    int field = 0, item = 0;
    COwnComboBox::GetStandardHeights(standard, field, item);
    ASSERT_GT(field, 0);
    ASSERT_GT(item, 0);

    COwnComboBox box;
    Fill(box, {kIdA, kIdB});
    box.SetItemHeights(field + 6, item + 4);
    box.resize(200, 50);
    // The resize to a height of 50 does not hold: the set field height does.
    EXPECT_EQ(box.height(), field + 6);
    EXPECT_EQ(box.view()->sizeHintForRow(0), item + 4);

    // Zero heights drop the override, and the box returns to its size hint.
    box.SetItemHeights(0, 0);
    box.adjustSize();
    EXPECT_EQ(box.height(), box.sizeHint().height());
}

// The closed box shows its selection in dark blue, enabled or not; a disabled box does not
// fill the field with the highlight.
TEST(OwnComboBox, SelectionTextIsDarkBlueAlsoWhenDisabled) {
    for (bool enabled : {true, false}) {
        QWidget page;
        page.resize(260, 60);
        COwnComboBox box(&page);
        box.setGeometry(10, 10, 230, 28);
        Fill(box, {kIdA, kIdB});
        box.SetCurSel(1);
        box.setEnabled(enabled);
        page.show();

        QStyleOptionComboBox option;
        option.initFrom(&box);
        // Not editable, so the style reports the edit-field rectangle of a plain drop-down box,
        // the area the pixel counts below look at.
        option.editable = false;
        option.subControls = QStyle::SC_All;
        const QRect field =
            box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
        const QImage image = Grab(box);
        // More than 10 dark-blue pixels count as visible text; no highlight colour may appear in
        // the field.
        EXPECT_GT(CountPixels(image, kDarkBlue, field), 10) << "enabled " << enabled;
        EXPECT_EQ(CountPixels(image, box.palette().color(QPalette::Highlight), field), 0) << "enabled " << enabled;
        controls_test::SaveScreenshot(page, enabled ? "own_combo_box_enabled" : "own_combo_box_disabled");

        box.SetCurSel(-1);
        EXPECT_EQ(CountPixels(Grab(box), kDarkBlue), 0) << "an empty selection shows no text";
    }
}

}  // namespace
