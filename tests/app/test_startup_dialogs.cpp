/*
 * These GUI tests cover the welcome and about dialogs, the global status-channel table and the
 * presenter that turns message boxes into lines on a stream. Dialog tests queue a zero-delay
 * single shot, so their checks run inside the modal loop that DoModal starts. Each then either
 * closes the dialog or lets it close itself. Time for the welcome dialog is driven by a fake tick
 * clock and manual timers rather than by waiting.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "app/ParApp.h"
#include "app/StartupDialogs.h"
#include "app/UnattendedMessages.h"
#include "model/StatusChannelTable.h"
#include "platform/GuiTestApp.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"

namespace startup_dialogs_test {

namespace {

// Looks up item 1000 as a QLabel. Returns false when the item is absent, is not a label, or has no
// pixmap.
bool HasPicture(plat::CDialog& dlg) {
    auto* label = dlg.GetDlgItemAs<QLabel>(1000);
    return label && !label->pixmap().isNull();
}

}  // namespace

TEST(StartupDialogs, WelcomeClosesItselfAfterTwoSeconds) {
    testing_support::GuiApp();
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    CBegruessungsDlg dlg;
    bool openBefore = false;
    bool picture = false;
    // Fires only once DoModal's event loop is running, so the dialog is already shown.
    QTimer::singleShot(0, [&] {
        picture = HasPicture(dlg);
        // At 1999 ms the dialog must still be open. The last 1 ms reaches two seconds, the dialog
        // ends with result 1, and no timer is left pending.
        timers.Advance(clock, 1999);
        openBefore = dlg.isVisible();
        timers.Advance(clock, 1);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_TRUE(openBefore);
    EXPECT_TRUE(picture);
    EXPECT_EQ(timers.Pending(), 0);
}

TEST(StartupDialogs, AboutBoxShowsPictureAndVersion) {
    testing_support::GuiApp();
    CAboutDlg dlg;
    QString caption;
    QStringList texts;
    bool picture = false;
    QTimer::singleShot(0, [&] {
        caption = dlg.windowTitle();
        picture = HasPicture(dlg);
        // Gathers the text of every label so the version line can be found wherever it sits.
        for (QLabel* l : dlg.findChildren<QLabel*>()) texts << l->text();
        dlg.EndDialog(plat::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), plat::IDOK);
    EXPECT_EQ(caption, QString::fromUtf8("Info über COM-TORVA"));
    EXPECT_TRUE(texts.contains("Version 3.18  13.04.2026"));
    EXPECT_TRUE(picture);
}

TEST(StatusChannels, TableRowsAndNameLimit) {
    FillChannelTable();
    // The expected code for each of the 33 rows, in row order.
    const uint16_t codes[kStatusChannelRows] = {10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 30,
                                                31, 32, 33, 34, 35, 36, 50, 51, 52, 67, 70, 71, 80, 81, 82, 83};
    for (int i = 0; i < kStatusChannelRows; ++i) {
        EXPECT_EQ(g_StatusChannelTable.rows[i].code, codes[i]) << "row " << i + 1;
        EXPECT_NE(g_StatusChannelTable.rows[i].name[0], u'\0') << "row " << i + 1;
    }
    // The rows array is zero-based, while SetChannelEntry numbers rows from 1: row 5 is rows[4].
    EXPECT_EQ(QString::fromUtf16(g_StatusChannelTable.rows[26].name), QString("Stellweg in U/Hub"));
    EXPECT_EQ(QString::fromUtf16(g_StatusChannelTable.rows[8].name),
              QString::fromUtf8("Binäreingänge ohne Normierung"));

    // A long name is cut to 29 characters and terminated; only the code's low byte is kept;
    // rows outside 1..33 are ignored.
    const StatusChannelTable before = g_StatusChannelTable;
    // 0x1234 keeps only its low byte, so 0x34 is stored.
    SetChannelEntry(5, 0x1234, 10368);
    EXPECT_EQ(g_StatusChannelTable.rows[4].code, 0x34);
    EXPECT_EQ(QString::fromUtf16(g_StatusChannelTable.rows[4].name), plat::LoadResString(10368).left(29));
    EXPECT_EQ(g_StatusChannelTable.rows[4].name[29], u'\0');
    // Row numbers 0 and 34 lie outside 1..33. The loop below checks that they left every other row
    // unchanged.
    SetChannelEntry(0, 1, 10290);
    SetChannelEntry(34, 1, 10290);
    for (int i = 0; i < kStatusChannelRows; ++i) {
        if (i == 4) continue;
        EXPECT_EQ(g_StatusChannelTable.rows[i].code, before.rows[i].code);
    }
    // The table is global, so it is refilled to leave it as the start-up fill made it.
    FillChannelTable();
}

TEST(UnattendedMessages, OneLinePerBoxAnsweredWithTheDefault) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    StderrMessagePresenter presenter(out);
    // The previous presenter is saved so it can be restored before the stream is read.
    plat::MessagePresenter* previous = plat::SetMessagePresenter(&presenter);
    // Each box is answered with its default button without waiting: yes/no with the second button
    // as default gives no, OK/cancel gives OK.
    EXPECT_EQ(plat::MessageBoxRes(10368, 0, plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);
    EXPECT_EQ(plat::MessageBoxRes(10368, 0, plat::MB_OKCANCEL), plat::IDOK);
    // A text without a resource number is written with number 0, and its line break becomes a
    // blank, so every box stays on one line.
    EXPECT_EQ(plat::MessageBoxText("Text\nohne Nummer", QString("Achtung"), plat::MB_OK), plat::IDOK);
    plat::SetMessagePresenter(previous);

    std::rewind(out);
    char buffer[1024] = {};
    // Reads at most one byte less than the zeroed buffer. Only the n bytes read are decoded.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    const QStringList lines = QString::fromUtf8(buffer, static_cast<qsizetype>(n)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QString notice = QString::fromUtf8(
        "10368: Für die Kommunikation wird eine Grundeinstellung (COM 1) verwendet.  Überprüfen Sie die Einstellung "
        "der seriellen Schnittstelle.");
    EXPECT_EQ(lines[0], notice);
    EXPECT_EQ(lines[2], QString("0: Text ohne Nummer"));
}

}  // namespace startup_dialogs_test
