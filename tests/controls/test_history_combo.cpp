/*
 * Checks that CHistoryCombo keeps a most-recent-first list of trimmed strings capped at a set
 * maximum, and loads and saves it through the numbered folder values of CRegistryAcc. The fixture
 * holds a controls_test::TempProfile and creates six real folders a to f, so access checks have
 * something to find. SetMaxHistoryItems is called before adding, loading or saving, since the cap
 * decides how many values are kept, read and written.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ControlsTestSupport.h"
#include "controls/HistoryCombo.h"
#include "platform/RegistryAcc.h"

namespace history_combo_test {

namespace {

QStringList Entries(const CHistoryCombo& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i) list << combo.itemText(i);
    return list;
}

// History values 0.. until the first empty one.
QStringList Stored() {
    QStringList list;
    for (int n = 0; n < 20; ++n) {
        const QString v = CRegistryAcc::GetFolder(n);
        if (v.isEmpty()) break;
        list << v;
    }
    return list;
}

class HistoryComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folders.isValid());
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            QDir(m_folders.path()).mkdir(QString::fromLatin1(name));
        }
    }
    QString F(const char* name) const { return m_folders.filePath(QString::fromLatin1(name)); }

    controls_test::TempProfile m_profile;
    QTemporaryDir m_folders;
};

TEST_F(HistoryComboTest, AddPutsTheTrimmedTextOnTopOnceAndKeepsTheMaximum) {
    CHistoryCombo combo;
    combo.SetMaxHistoryItems(3);
    // Text that trims to nothing is refused with -1 and adds no entry.
    EXPECT_EQ(combo.AddHistoryString(QStringLiteral("   ")), -1);
    EXPECT_EQ(combo.count(), 0);

    struct Step {
        QString add;
        QStringList expected;
    };
    // Re-adding an entry moves it to the top instead of duplicating it; "/X" differs only in case
    // and stays a separate entry; a fourth entry drops the bottom one.
    const Step steps[] = {
        {QStringLiteral("  /x  "), {"/x"}},         {QStringLiteral("/y"), {"/y", "/x"}},
        {QStringLiteral("/x"), {"/x", "/y"}},       {QStringLiteral("/X"), {"/X", "/x", "/y"}},
        {QStringLiteral("/z"), {"/z", "/X", "/x"}}, {QStringLiteral("/x"), {"/x", "/z", "/X"}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(combo.AddHistoryString(s.add), 0);
        EXPECT_EQ(Entries(combo), s.expected) << s.add.toStdString();
        EXPECT_EQ(combo.currentIndex(), 0);
        EXPECT_EQ(combo.currentText(), s.expected.first());
    }
    // Lowering the maximum trims the list at once, keeping only the top entry.
    combo.SetMaxHistoryItems(1);
    EXPECT_EQ(Entries(combo), QStringList{"/x"});
}

TEST_F(HistoryComboTest, LoadReadsUpToTheMaximumAndSkipsMissingFolders) {
    const QStringList stored = {F("a"), F("gone"), F("b"), F("c"), F("d"), F("e")};
    for (int n = 0; n < stored.size(); ++n) CRegistryAcc::SetFolder(n, stored[n]);

    CHistoryCombo combo;
    combo.SetMaxHistoryItems(4);
    combo.SetCheckAccess(true);
    EXPECT_EQ(combo.LoadHistory(), F("a"));
    // Four values read; the missing folder counts but is not listed.
    EXPECT_EQ(Entries(combo), (QStringList{F("a"), F("b"), F("c")}));
    EXPECT_EQ(combo.currentIndex(), 0);

    // Without the access check the missing folder is listed too: exactly the first four stored
    // values.
    CHistoryCombo unchecked;
    unchecked.SetMaxHistoryItems(4);
    unchecked.LoadHistory();
    EXPECT_EQ(Entries(unchecked), stored.mid(0, 4));
}

TEST_F(HistoryComboTest, LoadStopsAtTheFirstEmptyValue) {
    // Index 1 is never written, so loading stops after index 0 and never reaches the value at 2.
    CRegistryAcc::SetFolder(0, F("a"));
    CRegistryAcc::SetFolder(2, F("b"));
    CHistoryCombo combo;
    combo.SetCheckAccess(true);
    combo.LoadHistory();
    EXPECT_EQ(Entries(combo), QStringList{F("a")});

    CRegistryAcc::SetFolder(0, QString());
    CHistoryCombo empty;
    EXPECT_EQ(empty.LoadHistory(), QString());
    EXPECT_EQ(empty.count(), 0);
}

TEST_F(HistoryComboTest, SaveWritesTheListAndDeletesStaleValues) {
    for (int n = 0; n < 7; ++n) CRegistryAcc::SetFolder(n, QStringLiteral("/old%1").arg(n));
    CRegistryAcc::SetFolder(9, QStringLiteral("/beyond-the-gap"));

    CHistoryCombo combo;
    combo.SetMaxHistoryItems(4);
    for (const char* f : {"d", "c", "b", "a"}) combo.AddHistoryString(F(f));
    // The edit text, once trimmed, names c, already listed; SaveHistory(true) adds it first,
    // moving c to the top before writing.
    combo.setEditText(QStringLiteral("  ") + F("c") + QStringLiteral(" "));
    combo.SaveHistory(true);

    EXPECT_EQ(Stored(), (QStringList{F("c"), F("a"), F("b"), F("d")}));
    // Indices 4 to 6 held old values and are deleted; 7 and 8 were never written.
    for (int n = 4; n < 9; ++n) EXPECT_TRUE(CRegistryAcc::GetFolder(n).isEmpty()) << n;
    // Deleting stops at the first missing value.
    EXPECT_EQ(CRegistryAcc::GetFolder(9), QStringLiteral("/beyond-the-gap"));

    // Without adding, an over-full list is written up to one entry beyond the maximum.
    combo.insertItem(0, F("e"));
    combo.insertItem(0, F("f"));
    // After the two inserts the list is f, e, c, a, b, d; five values, the maximum 4 plus one, are
    // written and d is not.
    combo.SaveHistory(false);
    EXPECT_EQ(Stored(), (QStringList{F("f"), F("e"), F("c"), F("a"), F("b")}));
}

}  // namespace

}  // namespace history_combo_test
