// Firmware files: the type a name stands for, the filters of each dialog, the remembered
// folder and filter, the ".vlr" masking and the container's check and split.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareTestSupport.h"
#include "platform/FileDialog.h"
#include "platform/RegistryAcc.h"
#include "support/FileDialogScript.h"

using fw_test::Container;

namespace {

// The base name is upper-cased and then matched on its prefix (VQN, VMX, QN, MX); unknown or
// too-short names give kFwTypeNone. Only a lower-case "vlr" extension selects the masked VELOR
// types. The QN and MX types ignore the extension.
TEST(FirmwareFileName, ClassificationTable) {
    const struct {
        const char* base;
        const char* ext;
        int type;
    } cases[] = {
        {"vqn_v305", "bin", kFwTypeVelorQn},     // the name is upper-cased before the test
        {"VQN_v305", "vlr", kFwTypeVelorQnVlr},  // masked container
        {"VQN_v305", "VLR", kFwTypeVelorQn},     // the ".vlr" test keeps its letter case
        {"VQN_v305", "Vlr", kFwTypeVelorQn},
        {"VMX_v305", "bin", kFwTypeVelorMx},
        {"vmx_v305", "vlr", kFwTypeVelorMxVlr},
        {"VMX", "", kFwTypeVelorMx},
        {"QN_v262", "bin", kFwTypeNimbusQn},
        {"qn_v262", "vlr", kFwTypeNimbusQn},  // no extension test for the older generation
        {"MX_v262", "h86", kFwTypeNimbusMx},
        {"XY_v1", "bin", kFwTypeNone},
        {"V_QN", "bin", kFwTypeNone},
        {"", "bin", kFwTypeNone},
        {"Q", "bin", kFwTypeNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyFirmwareFileName(QString::fromUtf8(c.base), QString::fromUtf8(c.ext)), c.type)
            << c.base << "." << c.ext;
    // The path form takes the extension after the last dot of the file name only. "v3.05.vlr" ends
    // in "vlr", and the dot in "fw.d" is part of the folder, so "qn_v262" has no extension.
    EXPECT_EQ(ClassifyFirmwareFilePath(QStringLiteral("/fw/VQN_v3.05.vlr")), kFwTypeVelorQnVlr);
    EXPECT_EQ(ClassifyFirmwareFilePath(QStringLiteral("/fw.d/qn_v262")), kFwTypeNimbusQn);
}

TEST(FirmwareFileName, FiltersPerDialogAndMode) {
    const struct {
        FirmwareFilterSet set;
        QStringList filters;
    } cases[] = {
        {FirmwareFilterSet::BootSwitch,
         {"All (*.bin)", "TORVA velor QUANTELOR (VQN*.bin)", "TORVA velor MIRADEX (VMX*.bin)",
          "TORVA 5 Nimbus QUANTELOR (QN*.bin)", "TORVA 5 Nimbus MIRADEX (MX*.bin)"}},
        {FirmwareFilterSet::DirectBluetooth, {"TORVA 5 Nimbus QUANTELOR (QN*.bin)"}},
        {FirmwareFilterSet::DirectNoBootSwitch,
         {"All (*.bin *.vlr)", "TORVA velor QUANTELOR (VQN*.vlr)", "TORVA velor MIRADEX (VMX*.vlr)",
          "TORVA 5 Nimbus QUANTELOR (QN*.bin)"}},
        {FirmwareFilterSet::DirectBootSwitchVelor,
         {"All (*.bin *.vlr)", "TORVA velor QUANTELOR (VQN*.vlr VQN*.bin)", "TORVA velor MIRADEX (VMX*.vlr VMX*.bin)",
          "TORVA 5 Nimbus QUANTELOR (QN*.bin)", "TORVA 5 Nimbus MIRADEX (MX*.bin)"}},
        {FirmwareFilterSet::DirectBootSwitchNimbus,
         {"TORVA 5 Nimbus QUANTELOR (QN*.bin)", "TORVA 5 Nimbus MIRADEX (MX*.bin)"}},
    };
    // FileDialogFilters splits the pipe-separated text into the names the dialog lists, dropping
    // the patterns and the empty pairs at the end.
    for (const auto& c : cases) EXPECT_EQ(FileDialogFilters(FirmwareFilterText(c.set)), c.filters);
    // The classic texts themselves, as the dialogs have always offered them.
    EXPECT_EQ(FirmwareFilterText(FirmwareFilterSet::BootSwitch),
              "All (*.bin)|*.bin|TORVA velor QUANTELOR (VQN*.bin)|VQN*.bin|TORVA velor MIRADEX (VMX*.bin)|VMX*.bin|"
              "TORVA 5 Nimbus QUANTELOR (QN*.bin) |QN*.bin|TORVA 5 Nimbus MIRADEX (MX*.bin)|MX*.bin|| ");
    EXPECT_EQ(FirmwareFilterText(FirmwareFilterSet::DirectBootSwitchNimbus),
              "TORVA 5 Nimbus QUANTELOR(QN*.bin) | QN*.bin|TORVA 5 Nimbus MIRADEX(MX*.bin) | MX*.bin||");
}

// With updateBoot set, the case shown is allowed. Without it, the firmware number must lie
// strictly between 305000000 and 306000000 and advanced must be false. So 305000001 and 305999999
// pass, while both bounds, and 305500000 with advanced set, are refused.
TEST(FirmwareFileName, VelorFilesAllowed) {
    const struct {
        bool updateBoot;
        int64_t firmware;
        bool advanced;
        bool allowed;
    } cases[] = {
        {true, 0, true, true},
        {false, 305000001, false, true},
        {false, 305999999, false, true},
        {false, 305000000, false, false},
        {false, 306000000, false, false},
        {false, 305500000, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VelorFilesAllowed(c.updateBoot, c.firmware, c.advanced), c.allowed)
            << c.updateBoot << " " << c.firmware << " " << c.advanced;
}

TEST(FirmwareFileName, ChoiceRemembersFolderAndFilter) {
    QTemporaryDir profile;
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME points at a temporary folder while the stored firmware folder and filter are
    // written and read, and it is set back at the end.
    qputenv("XDG_CONFIG_HOME", profile.path().toUtf8());
    CRegistryAcc::SetFilterIndexFW(2);
    CRegistryAcc::SetPathFW(QStringLiteral("/srv/fw"));
    {
        plat::FileDialogScript dialogs;
        // One answer is queued, for the first dialog only. The second ChooseFirmwareFile call
        // finds none and so acts as a cancelled dialog.
        dialogs.QueueAnswer(QStringLiteral("/data/new/vqn_v305.bin"), 1);
        const FirmwareFileChoice choice = ChooseFirmwareFile(FirmwareFilterSet::BootSwitch, QStringLiteral("bin"));
        EXPECT_EQ(choice.path, "/data/new/vqn_v305.bin");
        EXPECT_EQ(choice.type, kFwTypeVelorQn);
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        const plat::FileDialogRequest& r = dialogs.Requests()[0];
        EXPECT_FALSE(r.save);
        // The dialog opens with the stored filter index 2 and folder "/srv/fw". After the answer,
        // the index the user picked (1) and the folder of the chosen file are stored instead.
        EXPECT_EQ(r.filterIndex, 2);
        EXPECT_EQ(r.folder, "/srv/fw");
        EXPECT_EQ(r.defaultSuffix, "bin");
        EXPECT_TRUE(r.filtersIgnoreCase);
        EXPECT_EQ(r.filters.size(), 5);
        EXPECT_EQ(CRegistryAcc::GetFilterIndexFW(), 1);
        EXPECT_EQ(CRegistryAcc::GetPathFW(), "/data/new");

        // Cancelled: nothing remembered, no file.
        const FirmwareFileChoice none = ChooseFirmwareFile(FirmwareFilterSet::BootSwitch, QStringLiteral("bin"));
        // A cancel returns an empty path and kFwTypeNone and leaves the stored folder as the last
        // real choice set it.
        EXPECT_TRUE(none.path.isEmpty());
        EXPECT_EQ(none.type, kFwTypeNone);
        EXPECT_EQ(CRegistryAcc::GetPathFW(), "/data/new");
    }
    qputenv("XDG_CONFIG_HOME", oldXdg);
}

TEST(FirmwareContainer, MaskingIsItsOwnInverseAndKeepsTheLengthBytes) {
    QByteArray plain(23, '\0');
    plain[9] = 1;
    plain[10] = 2;
    plain[11] = 3;
    plain[12] = 4;
    QByteArray masked = plain;
    // Bytes 9..12 build a 10-byte key: those four bytes, the constant, their complements, and the
    // constant again. The key is applied from byte 0, skips bytes 9..12, and restarts at byte 13.
    // With an all-zero plain file the masked bytes equal the key: byte 22 gets key[(22 - 13) % 10]
    // = key[9], the constant.
    MaskVlrContainer(masked);
    // The mask: b9..b12, c, their complements, c.
    const uint8_t mask[10] = {1, 2, 3, 4, kVlrMaskConstant, 0xFE, 0xFD, 0xFC, 0xFB, kVlrMaskConstant};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(uint8_t(masked[i]), mask[i]) << i;
    for (int i = 9; i < 13; ++i) EXPECT_EQ(masked[i], plain[i]) << i;
    for (int i = 13; i < 23; ++i) EXPECT_EQ(uint8_t(masked[i]), mask[(i - 13) % 10]) << i;
    // A second pass restores the plain bytes, so one function both masks and unmasks.
    MaskVlrContainer(masked);
    EXPECT_EQ(masked, plain);

    QByteArray real = Container({QByteArray("first record"), QByteArray(300, 'x')});
    const QByteArray original = real;
    MaskVlrContainer(real);
    EXPECT_NE(real, original);
    // The four bytes the key is built from stay unmasked, so the key can be rebuilt from the
    // masked file.
    EXPECT_EQ(real.mid(9, 4), original.mid(9, 4));
    MaskVlrContainer(real);
    EXPECT_EQ(real, original);

    // Below 16 bytes nothing changes; from 16 on the file is masked.
    QByteArray fifteen(15, '\x5A');
    MaskVlrContainer(fifteen);
    EXPECT_EQ(fifteen, QByteArray(15, '\x5A'));
    QByteArray sixteen(16, '\x5A');
    MaskVlrContainer(sixteen);
    EXPECT_NE(sixteen, QByteArray(16, '\x5A'));
}

TEST(FirmwareContainer, SplitWritesExactlyTheRecordBytes) {
    QTemporaryDir dir;
    const std::vector<QByteArray> records = {QByteArray("alpha"), QByteArray(1000, '\x01'),
                                             QByteArray("\x00\xFF\x7F", 3)};
    // Each record goes to FWFile<n>.bin from 1 upward, byte for byte, including NUL and 0xFF.
    // Group and other users get no read access and the group gets no write access. No file follows
    // the last record.
    ASSERT_TRUE(SplitFirmwareContainer(Container(records), dir.path()));
    for (int n = 1; n <= 3; ++n) {
        const QString path = FirmwareRecordFilePath(dir.path(), n);
        EXPECT_EQ(fw_test::ReadFile(path), records[size_t(n - 1)]) << n;
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0) << n;
    }
    EXPECT_FALSE(QFileInfo::exists(FirmwareRecordFilePath(dir.path(), 4)));
    EXPECT_EQ(FirmwareRecordFilePath(QStringLiteral("/x"), 12), "/x/FWFile12.bin");
}

TEST(FirmwareContainer, BrokenContainersAreRefusedAndWriteNothing) {
    // Container layout, as these cuts show: a 13-byte header, then per record a 10-byte header
    // whose 4-byte length L sits at offset 6, its data, and a final trailer byte. T, the second
    // Container argument, must equal the sum of the record lengths.
    const QByteArray good = Container({QByteArray("abcdef"), QByteArray("ghij")});
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"short header", good.left(12)},
        {"no record header", good.left(13)},
        {"record header cut", good.left(20)},
        {"L past the end", good.left(13 + 10 + 3)},
        {"missing trailer", good.left(good.size() - 1)},
        {"sum below T at the end", Container({QByteArray("abc")}, 4)},
        // The records must add up to T exactly, and a container must carry some payload.
        {"T below the records", Container({QByteArray("abcdef"), QByteArray("ghij")}, 8)},
        {"T below the first record", Container({QByteArray("abcdef"), QByteArray("ghij")}, 5)},
        {"T = 0", Container({QByteArray("one"), QByteArray("two")}, 0)},
        {"T = 0 with one empty record", Container({QByteArray()}, 0)},
        {"huge L", Container({QByteArray("abc")}).replace(13 + 6, 4, QByteArray("\xFF\xFF\xFF\xFF", 4))},
    };
    // The intact container passes first, so each refusal below comes from the one field that was
    // cut or changed.
    ASSERT_TRUE(ValidateFirmwareContainer(good));
    for (const auto& c : cases) {
        QTemporaryDir dir;
        EXPECT_FALSE(ValidateFirmwareContainer(c.data)) << c.name;
        EXPECT_FALSE(SplitFirmwareContainer(c.data, dir.path())) << c.name;
        // An empty folder shows the container is checked in full before any record file is
        // written.
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.name;
    }
}

TEST(FirmwareContainer, DeleteStopsAtTheFirstMissingNumber) {
    QTemporaryDir dir;
    ASSERT_TRUE(fw_test::WriteFile(FirmwareRecordFilePath(dir.path(), 1), "1"));
    ASSERT_TRUE(fw_test::WriteFile(FirmwareRecordFilePath(dir.path(), 3), "3"));
    // Deletion walks the numbers from 1 and stops at the first missing one. With 2 absent,
    // FWFile3.bin is left in place.
    DeleteTempFirmwareFiles(dir.path());
    EXPECT_FALSE(QFileInfo::exists(FirmwareRecordFilePath(dir.path(), 1)));
    EXPECT_TRUE(QFileInfo::exists(FirmwareRecordFilePath(dir.path(), 3)));
}

TEST(FirmwareContainer, SplitNeverWritesThroughALink) {
    QTemporaryDir dir, elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(fw_test::WriteFile(victim, "keep"));
    // An old FWFile1.bin is a symbolic link into another folder. The split must replace the link
    // with a plain file, leaving the file it points to untouched.
    ASSERT_TRUE(QFile::link(victim, FirmwareRecordFilePath(dir.path(), 1)));
    // An old record file that is a link is removed, never followed.
    ASSERT_TRUE(SplitFirmwareContainer(Container({QByteArray("new")}), dir.path()));
    EXPECT_EQ(fw_test::ReadFile(victim), "keep");
    EXPECT_FALSE(QFileInfo(FirmwareRecordFilePath(dir.path(), 1)).isSymLink());
}

}  // namespace
