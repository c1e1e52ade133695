// The direct-upload dialog (template 275) offscreen: what UpdateControls shows per box and
// mode, the road each file type takes, the status line for every code, the step list with its
// version texts and images, the progress figure, and the Bluetooth form.

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/FirmwareFile.h"
#include "firmware/ScriptTestSupport.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace test_fw_laden_direkt {

namespace {

using Dlg = CDiaFWLadenDirekt;

// Gives the text of a resource string id as the dialog shows it.
QString S(unsigned id) {
    return plat::LoadResString(id);
}

// SetUp stores port 5 and marks the variant set as advanced, the condition under which the note
// below lets VELOR files through with the boot switch.
class FwLadenDirektTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CRegistryAcc::SetPort(5);
        g_VariantFlags.bAdvancedVariant = 1;
    }
    // Runs `act` inside the modal dialog, which it must close.
    static int RunModal(Dlg& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static bool Enabled(Dlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }
    // Checks isHidden rather than isVisible, so only an explicit hide counts as not shown.
    static bool Shown(Dlg& dlg, int id) { return !dlg.GetDlgItem(id)->isHidden(); }
    // Queues a path in m_data and clicks File, so the file dialog returns that path. Nothing in
    // this file writes into m_data, so the chosen file itself does not exist.
    void Choose(Dlg& dlg, const QString& name) {
        m_files.QueueAnswer(m_data.filePath(name));
        Click(dlg, Dlg::IDC_BUTTON_FILE);
    }
    // Saves the dialog's current look under the build path's screenshots folder, creating that
    // folder first.
    static void Screenshot(Dlg& dlg, const QString& name) {
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        dlg.grab().save(folder + u'/' + name);
    }

    QTemporaryDir m_profile, m_data;
    // Built after m_profile, whose path it reads, so stored settings go to that temporary folder.
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
};

TEST_F(FwLadenDirektTest, UpdateControlsPerBoxAndMode) {
    // VELOR files are allowed with the boot switch in boot-loader update mode only (the set
    // holds an advanced variant).
    const struct {
        int mode;
        bool box, updateBoot;
        bool log, list, cancelUpload, nimbusMx, velorHints;
    } cases[] = {
        {1, false, false, false, true, false, false, true}, {1, true, false, true, false, true, true, false},
        {1, true, true, true, false, true, true, true},     {2, false, true, false, true, false, false, false},
        {2, true, true, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " box " << c.box << " update " << c.updateBoot);
        Dlg dlg(c.mode);
        dlg.SetUpdateBootMode(c.updateBoot);
        RunModal(dlg, [&] {
            if (c.box) Click(dlg, Dlg::IDC_CHECK_BOOT_SWITCH);
            EXPECT_EQ(dlg.BootSwitch(), c.box ? 1 : 0);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_EDIT_LOG), c.log);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_LIST_STEPS), c.list);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_BUTTON_CANCEL_UPLOAD), c.cancelUpload);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_STATIC_NIMBUS_MX), c.nimbusMx);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_STATIC_VELOR_MX), c.velorHints);
            EXPECT_EQ(Shown(dlg, Dlg::IDC_STATIC_VELOR_QN), c.velorHints);
            // No file is chosen in any case. Start and the cancel button stay disabled, the status
            // reads 10508, the figure reads 0 % and the step list is empty (index -1).
            EXPECT_FALSE(Enabled(dlg, Dlg::IDC_BUTTON_START));
            EXPECT_FALSE(Enabled(dlg, Dlg::IDC_BUTTON_CANCEL_UPLOAD));
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), S(10508));
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_PERCENT), "0 %");
            EXPECT_EQ(dlg.StepIndex(), -1);
            dlg.EndDialog(plat::IDOK);
        });
    }
}

TEST_F(FwLadenDirektTest, TickingTheBoxEmptiesThePathAndTheLists) {
    Dlg dlg(Dlg::kModeSerial);
    RunModal(dlg, [&] {
        // A QN_v262.bin pick gives kFwTypeNimbusQn, status 10509 and a usable Start. A step and a
        // log line are then added so the clearing below has something to clear.
        Choose(dlg, QStringLiteral("QN_v262.bin"));
        EXPECT_EQ(dlg.FileType(), kFwTypeNimbusQn);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_PATH), m_data.filePath(QStringLiteral("QN_v262.bin")));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), S(10509));
        EXPECT_TRUE(Enabled(dlg, Dlg::IDC_BUTTON_START));
        dlg.AddStep(10508);
        dlg.AppendLog(QStringLiteral("x"), true);
        // Ticking the box empties the path, step list and log, disables Start and leaves the
        // cancel flag at 0.
        Click(dlg, Dlg::IDC_CHECK_BOOT_SWITCH);
        EXPECT_TRUE(dlg.GetDlgItemText(Dlg::IDC_EDIT_PATH).isEmpty());
        EXPECT_EQ(dlg.StepIndex(), -1);
        EXPECT_EQ(dlg.GetDlgItemAs<QTreeWidget>(Dlg::IDC_LIST_STEPS)->topLevelItemCount(), 0);
        EXPECT_TRUE(dlg.LogText().isEmpty());
        EXPECT_FALSE(Enabled(dlg, Dlg::IDC_BUTTON_START));
        EXPECT_EQ(dlg.CancelFlag(), 0);
        dlg.EndDialog(plat::IDOK);
    });
    // The file dialog's filter and default extension follow the box.
    ASSERT_EQ(m_files.Requests().size(), 1u);
    EXPECT_EQ(m_files.Requests()[0].defaultSuffix, "h86");
}

TEST_F(FwLadenDirektTest, EachFileTypeTakesItsRoad) {
    using R = Dlg::Road;
    // The columns are the road without the box, where the third argument makes no difference, then
    // with the box and true, then with the box and false. For example, kFwTypeVelorQn goes
    // DirectVelorPlain without the box, Script with the box and true, and Refused with the box and
    // false.
    const struct {
        int type;
        R plain, bootVelor, bootNimbus;
    } cases[] = {
        {kFwTypeNone, R::Refused, R::Refused, R::Refused},
        {kFwTypeVelorQn, R::DirectVelorPlain, R::Script, R::Refused},
        {kFwTypeVelorMx, R::DirectVelorPlain, R::Script, R::Refused},
        {kFwTypeNimbusQn, R::DirectClassic, R::BootLoader, R::BootLoader},
        {kFwTypeNimbusMx, R::Refused, R::BootLoader, R::BootLoader},
        {kFwTypeVelorQnVlr, R::DirectVelorMasked, R::Script, R::Refused},
        {kFwTypeVelorMxVlr, R::DirectVelorMasked, R::Script, R::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Dlg::RoadFor(c.type, false, false), c.plain);
        EXPECT_EQ(Dlg::RoadFor(c.type, false, true), c.plain);
        EXPECT_EQ(Dlg::RoadFor(c.type, true, true), c.bootVelor);
        EXPECT_EQ(Dlg::RoadFor(c.type, true, false), c.bootNimbus);
    }
}

TEST_F(FwLadenDirektTest, RefusedTypesAreRefusedBeforeAnythingOpens) {
    // An MX file without the box, and a VELOR file with the box where VELOR files are not allowed.
    const struct {
        const char* name;
        bool box;
    } cases[] = {{"MX_v262.bin", false}, {"VQN_v305.vlr", true}};
    // Messages are cleared for each case, so each must show exactly one 10628 and leave OK, the
    // box, Start and File usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        Dlg dlg(Dlg::kModeSerial);
        RunModal(dlg, [&] {
            if (c.box) Click(dlg, Dlg::IDC_CHECK_BOOT_SWITCH);
            Choose(dlg, QString::fromLatin1(c.name));
            Click(dlg, Dlg::IDC_BUTTON_START);
            EXPECT_FALSE(dlg.IsUploading());
            EXPECT_EQ(m_boxes.ShownIds(), std::vector<unsigned>{10628});
            for (int id :
                 {plat::IDOK, int(Dlg::IDC_CHECK_BOOT_SWITCH), int(Dlg::IDC_BUTTON_START), int(Dlg::IDC_BUTTON_FILE)})
                EXPECT_TRUE(Enabled(dlg, id)) << id;
            dlg.EndDialog(plat::IDOK);
        });
    }
}

TEST_F(FwLadenDirektTest, EveryStatusCodeHasItsText) {
    // Maps status codes to resource ids. Codes 5, 6, 13, 14, 19 and the unlisted -1 share 10511,
    // while 16 and 17 use ids 151 and 163.
    const std::pair<int, unsigned> table[] = {
        {0, 10513},  {1, 10508},  {2, 10509}, {3, 10510},  {4, 10626},  {5, 10511},  {6, 10511},
        {7, 10512},  {8, 10621},  {9, 10622}, {10, 10623}, {11, 10624}, {12, 10669}, {13, 10511},
        {14, 10511}, {15, 10689}, {16, 151},  {17, 163},   {18, 10757}, {19, 10511}, {-1, 10511},
    };
    Dlg dlg(Dlg::kModeSerial);
    RunModal(dlg, [&] {
        for (const auto& [code, id] : table) {
            dlg.ShowStatus(code);
            // Keeps two empty strings from counting as a match.
            EXPECT_FALSE(S(id).isEmpty()) << id;
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), S(id)) << code;
        }
        dlg.EndDialog(plat::IDOK);
    });
}

TEST_F(FwLadenDirektTest, StepListVersionTextsImagesAndProgress) {
    Dlg dlg(Dlg::kModeSerial);
    RunModal(dlg, [&] {
        // Each row chooses a file, then adds a step with the digits 305240131. The VQN and VMX
        // .bin files show them as 3.05  31.01.24 with two spaces; the QN .bin and the .vlr show
        // 3.05 24.01.31. The QN row asks for image 7 but shows 0. Text 10506 ends in möglich,
        // 10507 in nicht möglich.
        const struct {
            const char* file;
            unsigned textId;
            int image, shownImage;
            QString line;
        } cases[] = {
            {"VQN_v305.bin", 10506, 1, 1, QStringLiteral("3.05  31.01.24 -> Hochladen möglich")},
            {"VMX_v305.bin", 10507, 2, 2, QStringLiteral("3.05  31.01.24 -> Hochladen nicht möglich")},
            {"QN_v262.bin", 10506, 7, 0, QStringLiteral("3.05 24.01.31 -> Hochladen möglich")},
            {"VQN_v305.vlr", 10507, 1, 1, QStringLiteral("3.05 24.01.31 -> Hochladen nicht möglich")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            Choose(dlg, QString::fromLatin1(c.file));
            dlg.AddStepText(c.textId, QStringLiteral("305240131"), c.image);
            EXPECT_EQ(dlg.StepText(dlg.StepIndex()), c.line);
            EXPECT_EQ(dlg.StepImage(dlg.StepIndex()), c.shownImage);
        }
        // After ClearSteps, two steps give index 1. SetStepState(2) changes the image of that last
        // step only, and the first step keeps image 0 and its plain text.
        dlg.ClearSteps();
        dlg.AddStep(10510);
        dlg.AddStep(10513);
        EXPECT_EQ(dlg.StepIndex(), 1);
        EXPECT_EQ(dlg.StepImage(1), 0);
        dlg.SetStepState(2);
        EXPECT_EQ(dlg.StepImage(1), 2);
        EXPECT_EQ(dlg.StepImage(0), 0);
        EXPECT_EQ(dlg.StepText(0), S(10510));
        // A version that is not nine digits stands as it came.
        dlg.AddStepText(10506, QStringLiteral("30524013"), 1);
        EXPECT_EQ(dlg.StepText(2), QStringLiteral("30524013 -> Hochladen möglich"));
        // The three images differ.
        const QImage a = Dlg::StepIcon(0).pixmap(16).toImage(), b = Dlg::StepIcon(1).pixmap(16).toImage(),
                     c = Dlg::StepIcon(2).pixmap(16).toImage();
        EXPECT_NE(a, b);
        EXPECT_NE(b, c);
        EXPECT_NE(a, c);

        auto* bar = dlg.GetDlgItemAs<QProgressBar>(Dlg::IDC_PROGRESS);
        // 3 GiB is 3221225472, above the signed 32-bit range, so the figures must not wrap. A zero
        // whole gives 0 % even with part 5, and one byte short of the whole still reads 99 %,
        // rounded down.
        const uint64_t threeGb = 3ull << 30;
        const struct {
            uint64_t part, whole;
            const char* text;
            int value;
        } progress[] = {{0, 0, "0 %", 0},
                        {5, 0, "0 %", 0},
                        {threeGb / 2, threeGb, "50 %", 50},
                        {threeGb - 1, threeGb, "99 %", 99},
                        {threeGb, threeGb, "100 %", 100}};
        for (const auto& p : progress) {
            dlg.SetProgress(p.part, p.whole);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_PERCENT), p.text);
            EXPECT_EQ(bar->value(), p.value);
            EXPECT_EQ(bar->maximum(), 100);
        }
        Screenshot(dlg, QStringLiteral("dialog_275_mode1.png"));
        dlg.EndDialog(plat::IDOK);
    });
}

TEST_F(FwLadenDirektTest, BluetoothFormOffersOnlyQnFiles) {
    // The Bluetooth form runs at 9600 baud against 38400 for the serial form. It has its own title
    // and hint texts, hides both VELOR hints and offers a single filter in the file dialog.
    Dlg dlg(Dlg::kModeBluetooth);
    EXPECT_EQ(dlg.Baud(), 9600);
    EXPECT_EQ(Dlg(Dlg::kModeSerial).Baud(), 38400);
    RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), S(10592));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_OLD_QN), S(10593));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_OLD_MX), S(10594));
        EXPECT_FALSE(Shown(dlg, Dlg::IDC_STATIC_VELOR_MX));
        EXPECT_FALSE(Shown(dlg, Dlg::IDC_STATIC_VELOR_QN));
        Choose(dlg, QStringLiteral("QN_v262.bin"));
        Screenshot(dlg, QStringLiteral("dialog_275_mode2.png"));
        dlg.EndDialog(plat::IDOK);
    });
    ASSERT_EQ(m_files.Requests().size(), 1u);
    EXPECT_EQ(m_files.Requests()[0].filters.size(), 1);
}

}  // namespace

}  // namespace test_fw_laden_direkt
