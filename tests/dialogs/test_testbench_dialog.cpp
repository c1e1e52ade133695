// The test-bench folders dialog: folder checks on OK, which folders reach the settings, and
// the main frame's command that hands the folders in and takes them back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/test_frame_support.h"
#include "dialogs/DialogPruefstand.h"
#include "link/CommState.h"
#include "model/DeliveryCopies.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace testbench_dialog_test {

namespace {

// Ids of the boxes OK shows for a refused folder 1 and folder 2. When both are bad, they come in
// that order.
constexpr unsigned kInvalid1 = CDialogPruefstand::IDS_INVALID_FOLDER1;
constexpr unsigned kInvalid2 = CDialogPruefstand::IDS_INVALID_FOLDER2;
// Stored settings that only a browse followed by OK may replace. They need not exist, since the
// dialog does not read them as its folders here.
const QString kOldSetting1 = QStringLiteral("/alt/eins");
const QString kOldSetting2 = QStringLiteral("/alt/zwei");

// The picker answers with a scripted folder per button.
class TestPruefstand : public CDialogPruefstand {
public:
    // An empty answer plays a cancelled picker. lastStart records the folder the picker was asked
    // to start in.
    QString answer;
    QString lastStart;
    // The two ports carry the numbers 1 and 9 in their last field. Preset 9 shows index 1, and
    // picking index 0 stores port 1.
    std::vector<COMPORTINFO> ports = {{QStringLiteral("/dev/ttyS0 (COM1)"), QString(), 1, 1},
                                      {QStringLiteral("/dev/rfcomm0 (COM9)"), QString(), 2, 9}};

protected:
    std::vector<COMPORTINFO> ListPorts() const override { return ports; }
    // Returns false for an empty answer, like a cancelled picker. chosen is still overwritten.
    bool BrowseFolder(const QString& start, QString& chosen) override {
        lastStart = start;
        chosen = answer;
        return !chosen.isEmpty();
    }
};

void Click(plat::CDialog& dlg, int id) {
    dlg.GetDlgItemAs<QAbstractButton>(id)->click();
}

// Builds two real folders and one plain file in a temporary directory and presets both stored
// settings. TearDown restores the working folder and clears the test-bench globals and Bluetooth
// port, so later tests start without them.
class PruefstandTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(m_dirs.isValid());
        m_good1 = m_dirs.filePath(QStringLiteral("eins"));
        m_good2 = m_dirs.filePath(QStringLiteral("zwei"));
        QDir().mkpath(m_good1);
        QDir().mkpath(m_good2);
        m_file = m_dirs.filePath(QStringLiteral("datei.ste"));
        // Opening the file for writing creates it empty. It is closed when f leaves scope.
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CRegistryAcc::SetPruefstandPfad(kOldSetting1);
        CRegistryAcc::SetPruefstandPfad2(kOldSetting2);
    }
    void TearDown() override {
        QDir::setCurrent(m_oldCwd);
        g_bTestBench = 0;
        g_strTestBenchFolder.clear();
        g_strTestBenchFolder2.clear();
        g_nTestBenchBtComPort = 0;
        FrameTest::TearDown();
    }
    // act is copied into the queued call. The timer's context is dlg, so the call dies with the
    // dialog.
    static int Run(plat::CDialog& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }

    QTemporaryDir m_dirs;
    QString m_oldCwd, m_good1, m_good2, m_file;
};

// How each folder gets into its edit, and what OK must do with it.
enum class Entry { Typed, Browsed, Missing, File, Empty };

// messages lists the expected box ids in order. writes2 is the same as writes1, but for
// "PruefstandPfad2".
struct OkCase {
    const char* name;
    Entry folder1;
    Entry folder2;
    std::vector<unsigned> messages;
    bool endsOk;
    bool writes1;  // "PruefstandPfad" takes the browsed folder 1
    bool writes2;
};

// Only a browsed folder reaches the settings, and it does so even when OK is refused for the other
// folder ("first missing" still writes folder 2).
TEST_F(PruefstandTest, OkChecksBothFoldersAndStoresOnlyBrowsedOnes) {
    const OkCase cases[] = {
        {"both browsed", Entry::Browsed, Entry::Browsed, {}, true, true, true},
        {"both typed", Entry::Typed, Entry::Typed, {}, true, false, false},
        {"browsed and typed", Entry::Browsed, Entry::Typed, {}, true, true, false},
        {"first missing", Entry::Missing, Entry::Browsed, {kInvalid1}, false, false, true},
        {"first a file", Entry::File, Entry::Typed, {kInvalid1}, false, false, false},
        {"second missing", Entry::Browsed, Entry::Missing, {kInvalid2}, false, true, false},
        {"second empty", Entry::Typed, Entry::Empty, {kInvalid2}, false, false, false},
        {"both bad", Entry::Empty, Entry::File, {kInvalid1, kInvalid2}, false, false, false},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have written the settings or moved the working folder, so each case
        // starts over from the same state.
        CRegistryAcc::SetPruefstandPfad(kOldSetting1);
        CRegistryAcc::SetPruefstandPfad2(kOldSetting2);
        QDir::setCurrent(m_oldCwd);
        plat::MessageRecorder boxes;
        TestPruefstand dlg;
        // These preset members must appear in the edits on opening (checked first in the lambda).
        dlg.m_strFolder1 = QStringLiteral("/vorher/1");
        dlg.m_strFolder2 = QStringLiteral("/vorher/2");
        auto enter = [&](Entry e, int edit, int button, const QString& good) {
            switch (e) {
                case Entry::Typed:
                    dlg.SetDlgItemText(edit, good);
                    break;
                case Entry::Browsed:
                    dlg.answer = good;
                    Click(dlg, button);
                    break;
                case Entry::Missing:
                    dlg.SetDlgItemText(edit, m_dirs.filePath(QStringLiteral("fehlt")));
                    break;
                case Entry::File:
                    dlg.SetDlgItemText(edit, m_file);
                    break;
                case Entry::Empty:
                    dlg.SetDlgItemText(edit, QString());
                    break;
            }
        };
        bool stayedOpen = false;
        const int result = Run(dlg, [&] {
            EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER1), QStringLiteral("/vorher/1"));
            EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER2), QStringLiteral("/vorher/2"));
            enter(c.folder1, CDialogPruefstand::IDC_EDIT_FOLDER1, CDialogPruefstand::IDC_BROWSE_FOLDER1, m_good1);
            enter(c.folder2, CDialogPruefstand::IDC_EDIT_FOLDER2, CDialogPruefstand::IDC_BROWSE_FOLDER2, m_good2);
            Click(dlg, plat::IDOK);
            // Visibility is read before Cancel. A refused OK leaves the dialog open, and Cancel
            // then ends it with IDCANCEL.
            stayedOpen = dlg.isVisible();
            if (stayedOpen) Click(dlg, plat::IDCANCEL);
        });
        EXPECT_EQ(result, c.endsOk ? plat::IDOK : plat::IDCANCEL);
        EXPECT_EQ(stayedOpen, !c.endsOk);
        EXPECT_EQ(boxes.ShownIds(), c.messages);
        // Every refusal box goes out without a caption id.
        for (const auto& shown : boxes.Shown()) EXPECT_EQ(shown.captionId, 0u);
        EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), c.writes1 ? m_good1 : kOldSetting1);
        EXPECT_EQ(CRegistryAcc::GetPruefstandPfad2(), c.writes2 ? m_good2 : kOldSetting2);
        if (c.endsOk) {
            // The caller gets the folders as entered, typed or browsed.
            EXPECT_EQ(dlg.m_strFolder1, m_good1);
            EXPECT_EQ(dlg.m_strFolder2, m_good2);
        }
        // Checking a folder never enters it.
        EXPECT_EQ(QDir::currentPath(), m_oldCwd);
    }
}

// What OK accepts is what the delivery writer takes: a folder that only exists below the
// working folder is refused like a missing one, and no check moves the working folder (so a
// second relative folder is judged from the same place as the first).
TEST_F(PruefstandTest, AcceptedFoldersTakeTheDeliveryCopiesAndTheWorkingFolderStays) {
    // The subfolders a and b exist below the new working folder. The relative names "a" and "./b"
    // therefore point at real folders and are still refused.
    const QString work = m_dirs.filePath(QStringLiteral("arbeit"));
    for (const char* sub : {"a", "b"}) ASSERT_TRUE(QDir().mkpath(work + QLatin1Char('/') + QLatin1String(sub)));
    ASSERT_TRUE(QDir::setCurrent(work));
    const QString cwd = QDir::currentPath();
    // The same folder written with backslashes is accepted like the slashed form.
    QString backslashed = m_good1;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString missing = m_dirs.filePath(QStringLiteral("fehlt"));
    const struct {
        const char* name;
        QString folder1;
        QString folder2;
        std::vector<unsigned> messages;  // none: OK ends the dialog
    } cases[] = {
        {"both absolute", m_good1, m_good2, {}},
        {"absolute with backslashes", backslashed, m_good2, {}},
        {"first relative", QStringLiteral("a"), m_good2, {kInvalid1}},
        {"second relative", m_good1, QStringLiteral("./b"), {kInvalid2}},
        {"two relative", QStringLiteral("a"), QStringLiteral("b"), {kInvalid1, kInvalid2}},
        {"first missing", missing, m_good2, {kInvalid1}},
        {"second a file", m_good1, m_file, {kInvalid2}},
        {"a Windows drive", QStringLiteral("N:\\FE\\Pruefprot"), m_good2, {kInvalid1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::MessageRecorder boxes;
        TestPruefstand dlg;
        dlg.m_strFolder1 = c.folder1;
        dlg.m_strFolder2 = c.folder2;
        const int result = Run(dlg, [&] {
            Click(dlg, plat::IDOK);
            if (dlg.isVisible()) Click(dlg, plat::IDCANCEL);
        });
        EXPECT_EQ(boxes.ShownIds(), c.messages);
        EXPECT_EQ(result, c.messages.empty() ? plat::IDOK : plat::IDCANCEL);
        EXPECT_EQ(QDir::currentPath(), cwd);
        // Only folders that OK accepted go on to the delivery writer.
        if (result != plat::IDOK) continue;

        // The folders the dialog hands back take a delivery copy each.
        plat::MessageRecorder writerBoxes;
        g_ParameterSet.nWorksNumber = 1234567890123ULL;
        CParDoc doc;
        // The writer takes the dialog's folders. It must write one copy into each, as two absolute
        // paths without a box, and leave the working folder where it was. The folders are cleared
        // straight after, so no later test writes there.
        SetDeliveryFolders(dlg.m_strFolder1, dlg.m_strFolder2);
        const DeliveryResult copies = WriteDeliveryCopies(doc);
        SetDeliveryFolders(QString(), QString());
        EXPECT_TRUE(copies.ok);
        EXPECT_EQ(copies.written.size(), 2);
        EXPECT_TRUE(writerBoxes.ShownIds().empty());
        for (const QString& path : copies.written) EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
        EXPECT_EQ(QDir::currentPath(), cwd);
    }
}

// The picker starts at the edit's current text, not at the member preset on opening. Here folder
// 2's edit was retyped to m_good1 first.
TEST_F(PruefstandTest, BrowseStartsAtTheEditAndCancelledPickerChangesNothing) {
    TestPruefstand dlg;
    dlg.m_strFolder1 = m_good1;
    dlg.m_strFolder2 = m_good2;
    ASSERT_EQ(Run(dlg,
                  [&] {
                      dlg.SetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER2, m_good1);
                      // With the picker cancelled, neither the edit nor the browsed folder
                      // changes.
                      dlg.answer.clear();  // picker cancelled
                      Click(dlg, CDialogPruefstand::IDC_BROWSE_FOLDER2);
                      EXPECT_EQ(dlg.lastStart, m_good1);
                      EXPECT_TRUE(dlg.GetBrowsedFolder2().isEmpty());
                      EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER2), m_good1);
                      dlg.answer = m_good2;
                      // Folder 1's picker also starts at its edit (m_good1). Its answer fills both
                      // the edit and the browsed folder.
                      Click(dlg, CDialogPruefstand::IDC_BROWSE_FOLDER1);
                      EXPECT_EQ(dlg.lastStart, m_good1);
                      EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER1), m_good2);
                      EXPECT_EQ(dlg.GetBrowsedFolder1(), m_good2);
                      const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                      QDir().mkpath(folder);
                      dlg.grab().save(folder + QStringLiteral("/dialog_232.png"));
                      Click(dlg, plat::IDCANCEL);
                  }),
              plat::IDCANCEL);
    // Cancel stores nothing, even after a browse.
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), kOldSetting1);
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad2(), kOldSetting2);
    EXPECT_EQ(QDir::currentPath(), m_oldCwd);
}

// The Bluetooth read-and-save's port: preset from the current one, stored (global and
// "PortBT") only when the dialog ends with OK.
TEST_F(PruefstandTest, BluetoothPortPresetAndStoredOnOk) {
    // Cases in order: preset 9 shows index 1, and picking index 0 stores port 1. Keeping the
    // selection stores 9. Cancel or a refused OK stores nothing. A preset of 5 matches no listed
    // port, so no item is selected and OK stores nothing. A preset of 0 shows no selection until
    // index 1 is picked, which stores 9.
    const struct {
        const char* name;
        int preset;
        int shownIndex;
        int pick;  // -1: leave the combo as it is
        bool folder1Valid;
        int button;
        int port;     // g_nTestBenchBtComPort afterwards
        int setting;  // "PortBT" afterwards
    } cases[] = {
        {"choose COM1", 9, 1, 0, true, plat::IDOK, 1, 1},
        {"keep COM9", 9, 1, -1, true, plat::IDOK, 9, 9},
        {"cancelled", 9, 1, 0, true, plat::IDCANCEL, 9, 0},
        {"OK refused", 9, 1, 0, false, plat::IDOK, 9, 0},
        {"stored port not present", 5, -1, -1, true, plat::IDOK, 5, 0},
        {"none yet", 0, -1, 1, true, plat::IDOK, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored port is reset to 0 for each case, so 0 afterwards means OK wrote nothing.
        CRegistryAcc::SetPortBT(0);
        g_nTestBenchBtComPort = uint8_t(c.preset);
        plat::MessageRecorder boxes;
        TestPruefstand dlg;
        // A missing folder 1 makes OK refuse, covering the "OK refused" case with the port already
        // picked.
        dlg.m_strFolder1 = c.folder1Valid ? m_good1 : m_dirs.filePath(QStringLiteral("fehlt"));
        dlg.m_strFolder2 = m_good2;
        Run(dlg, [&] {
            auto* combo = dlg.GetDlgItemAs<QComboBox>(CDialogPruefstand::IDC_COMBO_BT_PORT);
            ASSERT_TRUE(combo);
            EXPECT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->currentIndex(), c.shownIndex);
            EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_STATIC_BT_PORT),
                      QStringLiteral("COM-Port für \"Parameter lesen + speichern Bluetooth\""));
            if (c.pick >= 0) combo->setCurrentIndex(c.pick);
            Click(dlg, c.button);
            if (dlg.isVisible()) Click(dlg, plat::IDCANCEL);
        });
        EXPECT_EQ(g_nTestBenchBtComPort, c.port);
        EXPECT_EQ(CRegistryAcc::GetPortBT(), c.setting);
    }
}

// The "Pruefstand" menu's "Einstellung": the frame's folders go in, and come back only on OK.
TEST_F(PruefstandTest, FrameCommandCopiesFoldersInAndBackOnOk) {
    // Folder 2 does not exist, so the first OK is refused with kInvalid2.
    g_bTestBench = 1;
    g_strTestBenchFolder = m_good1;
    g_strTestBenchFolder2 = QStringLiteral("/nicht/da");
    auto frame = std::make_unique<CMainFrame>();
    plat::MessageRecorder boxes;
    auto runCommand = [&](std::function<void(CDialogPruefstand&)> act) {
        bool seen = false;
        // No context object is given, so the call runs in the modal loop the command opens. It
        // finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDialogPruefstand*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            seen = true;
            act(*dlg);
        });
        // Execute returns true when the router handled the command. The dialog has closed by the
        // time it returns.
        EXPECT_TRUE(frame->Router().Execute(ID_TESTBENCH_SETTINGS));
        EXPECT_TRUE(seen);
    };
    runCommand([&](CDialogPruefstand& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER1), m_good1);
        EXPECT_EQ(dlg.GetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER2), QStringLiteral("/nicht/da"));
        // Typed into the edit but never confirmed, so it must not reach the frame's globals.
        dlg.SetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER1, m_good2);
        Click(dlg, plat::IDOK);  // folder 2 is refused: the dialog stays open
        ASSERT_TRUE(dlg.isVisible());
        Click(dlg, plat::IDCANCEL);
    });
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{kInvalid2});
    // The refused OK and Cancel leave both globals as they were.
    EXPECT_EQ(g_strTestBenchFolder, m_good1);
    EXPECT_EQ(g_strTestBenchFolder2, QStringLiteral("/nicht/da"));

    runCommand([&](CDialogPruefstand& dlg) {
        // The second run opens again on the globals: folder 1 is still m_good1. Fixing folder 2
        // lets OK copy both edits back.
        dlg.SetDlgItemText(CDialogPruefstand::IDC_EDIT_FOLDER2, m_good1);
        Click(dlg, plat::IDOK);
    });
    EXPECT_EQ(g_strTestBenchFolder, m_good1);
    EXPECT_EQ(g_strTestBenchFolder2, m_good1);
    // Typed folders hold for this run only.
    EXPECT_EQ(CRegistryAcc::GetPruefstandPfad2(), kOldSetting2);
}

}  // namespace

}  // namespace testbench_dialog_test
