// The write query (template 281) and the Bluetooth information (288): each answer of the
// query, and every way of closing either dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "dialogs/DiaAbfrParWr.h"
#include "dialogs/DialogBTInfo.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"

namespace write_query_test {

namespace {

// Posts `act` on a zero-delay single shot so it runs once DoModal's loop is running; `act` has to
// end the dialog, since DoModal returns only then, and its result is what RunModal returns.
int RunModal(plat::CDialog& dlg, std::function<void()> act) {
    QTimer::singleShot(0, &dlg, [act] { act(); });
    return dlg.DoModal();
}

// Only the two answer buttons give answers, IDYES for factory data with parameters and IDNO for
// parameters only; the cancel button, the close box and Escape all give IDCANCEL, so no way of
// closing reads as IDNO.
TEST(WriteQuery, EachButtonGivesItsAnswerAndClosingNeverMeansParameters) {
    testing_support::GuiApp();
    struct Case {
        const char* name;
        std::function<void(plat::CDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"factory data and parameters",
         [](plat::CDialog& d) { d.GetDlgItemAs<QAbstractButton>(CDiaAbfrParWr::IDC_FACTORY_AND_PARAMETERS)->click(); },
         plat::IDYES},
        {"parameters only",
         [](plat::CDialog& d) { d.GetDlgItemAs<QAbstractButton>(CDiaAbfrParWr::IDC_PARAMETERS_ONLY)->click(); },
         plat::IDNO},
        {"cancel button", [](plat::CDialog& d) { d.GetDlgItemAs<QAbstractButton>(plat::IDCANCEL)->click(); },
         plat::IDCANCEL},
        {"close box", [](plat::CDialog& d) { d.close(); }, plat::IDCANCEL},
        {"escape",
         [](plat::CDialog& d) {
             // The Escape press is sent straight to the dialog, so it goes through the dialog's
             // own key handling and not through a button.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &esc);
         },
         plat::IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh dialog, because every case ends the one it runs.
        CDiaAbfrParWr dlg;
        EXPECT_EQ(RunModal(dlg, [&] { c.act(dlg); }), c.result);
    }
}

TEST(WriteQuery, TextsAndTheBluetoothInformationCloses) {
    testing_support::GuiApp();
    CDiaAbfrParWr query;
    RunModal(query, [&] {
        EXPECT_EQ(query.windowTitle(), QStringLiteral("Parameter schreiben"));
        EXPECT_EQ(query.GetDlgItemText(CDiaAbfrParWr::IDC_PARAMETERS_ONLY), QStringLiteral("Parameter"));
        // Only the texts matter here, so EndDialog closes the query and its result is not checked.
        query.EndDialog(plat::IDCANCEL);
    });
    CDialogBTInfo info;
    EXPECT_EQ(RunModal(info,
                       [&] {
                           EXPECT_EQ(info.windowTitle(), QStringLiteral("Bluetooth andere Hersteller"));
                           info.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
                       }),
              plat::IDOK);
    CDialogBTInfo closed;
    // Closing the Bluetooth information by its close box gives IDCANCEL, not the IDOK its button
    // gives.
    EXPECT_EQ(RunModal(closed, [&] { closed.close(); }), plat::IDCANCEL);
}

}  // namespace

}  // namespace write_query_test
