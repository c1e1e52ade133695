// The test bench's delivery copies: names from the works number, the next free letter,
// read-only, in both folders; and job 1 in read-and-save mode writing them.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "model/DeliveryCopies.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"

namespace {

using namespace jobtest;

// Puts both bench folders in a temporary directory. The first is stored with backslashes and the
// second as a plain path, so both spellings are used.
class DeliveryCopies : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // Stored the way the settings dialog stores them: "\"-joined.
        CRegistryAcc::SetPruefstandPfad(QDir::toNativeSeparators(bench.filePath("eins")).replace('/', '\\'));
        CRegistryAcc::SetPruefstandPfad2(bench.filePath("zwei"));
    }
    // The folder for a works number is "<bench>/<which>/Ste " plus the first six digits;
    // 1234567890123 gives ".../eins/Ste 123456".
    QString Folder(const char* which, const QString& digits) const {
        return bench.filePath(QString::fromLatin1(which) + "/Ste " + digits.left(6));
    }
    QTemporaryDir bench;
};

// Works numbers become 13 zero-padded digits.
TEST_F(DeliveryCopies, WorksNumberDigits) {
    EXPECT_EQ(WorksNumberDigits(42), QStringLiteral("0000000000042"));
    EXPECT_EQ(WorksNumberDigits(1234567890123ULL), QStringLiteral("1234567890123"));
}

// With copies a and b already present in both folders, the next copy in each must be c. It must be
// read-only, larger than 1000 bytes, and raise no message.
TEST_F(DeliveryCopies, NextLetterReadOnlyInBothFolders) {
    g_ParameterSet.nWorksNumber = 1234567890123ULL;
    const QString digits = QStringLiteral("1234567890123");
    for (const char* which : {"eins", "zwei"}) {
        const QString folder = Folder(which, digits);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* letter : {"a", "b"}) {
            QFile f(folder + "/" + digits + "_Ausliefer_" + letter + ".ste");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    const DeliveryResult result = WriteDeliveryCopies(*doc);
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.written.size(), 2);
    for (const char* which : {"eins", "zwei"}) {
        const QString c = Folder(which, digits) + "/" + digits + "_Ausliefer_c.ste";
        EXPECT_TRUE(result.written.contains(c)) << c.toStdString();
        EXPECT_TRUE(QFileInfo::exists(c));
        EXPECT_TRUE(plat::IsReadOnly(c));
        EXPECT_GT(QFileInfo(c).size(), 1000);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// Every letter a to z in the first folder is taken and read-only. One message names the last
// letter tried, z, and the other reports the default second folder, which is not created.
TEST_F(DeliveryCopies, AllLettersTakenReportsAndFails) {
    g_ParameterSet.nWorksNumber = 42;
    const QString digits = WorksNumberDigits(42);
    CRegistryAcc::SetPruefstandPfad2(QString());  // back to the default, a Windows drive
    const QString folder = Folder("eins", digits);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each file is created, closed and only then made read-only.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QString name = folder + "/" + digits + "_Ausliefer_" + QLatin1Char(letter) + ".ste";
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        plat::SetReadOnly(name, true);
    }
    const DeliveryResult result = WriteDeliveryCopies(*doc);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.written.isEmpty());
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_TRUE(messages.Shown()[0].text.endsWith(digits + "_Ausliefer_z.ste"));
    // A drive-letter folder is reported, never created below the working directory.
    EXPECT_TRUE(messages.Shown()[1].text.startsWith("Verzeichniss zum Speichern der STE-Dateien"));
    EXPECT_TRUE(messages.Shown()[1].text.endsWith("P:/Pruefprot/COM-TORVA Dateien/Ste 000000"));
}

// A read-only function that always fails makes every copy stay writable. File a is still written
// in both folders, but the result fails, nothing counts as written, and one message per folder
// names its file.
TEST_F(DeliveryCopies, CopyThatStaysWritableIsReportedByNameAndFails) {
    g_ParameterSet.nWorksNumber = 1234567890123ULL;
    const QString digits = QStringLiteral("1234567890123");
    // Running as root, making a file read-only never fails by itself.
    const DeliveryReadOnlyFunction previous = SetDeliveryReadOnlyFunction([](const QString&) { return false; });
    const DeliveryResult result = WriteDeliveryCopies(*doc);
    // Restored at once so later tests use the real read-only function again.
    SetDeliveryReadOnlyFunction(previous);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.written.isEmpty());
    ASSERT_EQ(messages.Shown().size(), 2u);
    for (const char* which : {"eins", "zwei"}) {
        const QString a = Folder(which, digits) + "/" + digits + "_Ausliefer_a.ste";
        EXPECT_TRUE(QFileInfo::exists(a));
        // Message 0 belongs to "eins" and message 1 to "zwei", the order in which the folders are
        // handled.
        const QString& text = messages.Shown()[which[0] == 'e' ? 0 : 1].text;
        EXPECT_TRUE(text.startsWith("Datei wurde geschrieben, konnte aber nicht schreibgeschützt werden!"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(a)) << text.toStdString();
    }
}

TEST_F(DeliveryCopies, FolderOfTheCommandLineWinsForTheRun) {
    g_ParameterSet.nWorksNumber = 1234567890123ULL;
    const QString digits = QStringLiteral("1234567890123");
    // The command-line folder replaces the first bench folder for this run; the empty second
    // argument leaves the stored second folder in use. Both are cleared right after the call.
    SetDeliveryFolders(bench.filePath("cmd"), QString());
    const DeliveryResult result = WriteDeliveryCopies(*doc);
    SetDeliveryFolders(QString(), QString());
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(QFileInfo::exists(Folder("cmd", digits) + "/" + digits + "_Ausliefer_a.ste"));
    EXPECT_FALSE(QFileInfo::exists(Folder("eins", digits)));
    EXPECT_TRUE(QFileInfo::exists(Folder("zwei", digits) + "/" + digits + "_Ausliefer_a.ste"));
}

TEST_F(DeliveryCopies, UnfitFolderIsRefusedWithItsMessageAndTheSettingKept) {
    g_ParameterSet.nWorksNumber = 1234567890123ULL;
    const QString digits = QStringLiteral("1234567890123");
    // A name nobody else uses: nothing of that name may appear in the working folder.
    const QString relative = QStringLiteral("ste-relative-") + QFileInfo(bench.path()).fileName();
    // Text ids: 60312 for relative or blank folders, 60311 for control characters, which the
    // message shows escaped (byte 1 as \x01, a line break as \x0a), and 60310 for paths longer
    // than 254 characters. An empty `shows` makes the endsWith check always pass.
    const struct {
        const char* name;
        QString folder;
        unsigned textId;
        const char* shows;  // how the message ends
    } cases[] = {
        {"relative", relative, 60312, ""},
        {"relative with backslashes", relative + "\\sub", 60312, ""},
        {"blank", QStringLiteral(" "), 60312, ""},
        {"control byte", bench.filePath(QStringLiteral("a") + QChar(1) + "b"), 60311, "a\\x01b"},
        {"line break", bench.filePath("a\nb"), 60311, "a\\x0ab"},
        {"longer than 254", "/" + QString(254, u'f'), 60310, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        CRegistryAcc::SetPruefstandPfad(c.folder);
        const DeliveryResult result = WriteDeliveryCopies(*doc);
        EXPECT_FALSE(result.ok);
        // The other folder still gets its copy.
        ASSERT_EQ(result.written.size(), 1);
        EXPECT_TRUE(result.written[0].startsWith(Folder("zwei", digits)));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].textId, c.textId);
        EXPECT_TRUE(messages.Shown()[0].text.startsWith("Der Ordner zum Speichern der STE-Dateien"));
        EXPECT_TRUE(messages.Shown()[0].text.endsWith(QString::fromUtf8(c.shows)))
            << messages.Shown()[0].text.toStdString();
        // The refused folder is still stored exactly as it was set.
        EXPECT_EQ(CRegistryAcc::GetPruefstandPfad(), c.folder);
        EXPECT_FALSE(QFileInfo::exists(relative));
        // The first remove can fail on the read-only copy; clearing read-only and removing again
        // deletes it, so copies do not pile up across cases.
        QFile::remove(result.written[0]);
        plat::SetReadOnly(result.written[0], false);
        QFile::remove(result.written[0]);
    }
}

// A folder below a regular file cannot be made (60301), and the second folder's copy stays
// writable (60303). Exactly these two ids must be shown, in that order.
TEST_F(DeliveryCopies, EveryFolderAndFileMessageCarriesItsId) {
    g_ParameterSet.nWorksNumber = 42;
    // A folder below a regular file can never be made; a copy that stays writable.
    QFile blocker(bench.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CRegistryAcc::SetPruefstandPfad(blocker.fileName() + "/sub");
    const DeliveryReadOnlyFunction previous = SetDeliveryReadOnlyFunction([](const QString&) { return false; });
    const DeliveryResult result = WriteDeliveryCopies(*doc);
    SetDeliveryReadOnlyFunction(previous);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{60301, 60303}));
}

TEST_F(DeliveryCopies, ReadAndSaveJobWritesThemOnce) {
    // The measured values of the read reach the copy's own fields.
    dev->SetRegister(sim::kBankCommon, 16, 4210);                   // motor temperature
    // Register 18 packs AE1 in its low 16 bits and AE2 in its high 16 bits.
    dev->SetRegister(sim::kBankCommon, 18, (6000u << 16) | 2000u);  // AE1, AE2
    dev->SetRegister(sim::kBankCommon, 19, 0x1B);                   // binary inputs
    CReadAllJob job;
    job.SetDocument(doc.get());
    job.SetReadAndSave(true);
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(LastJobOutcome().exitCode, 0);
    // The read-and-save flag is cleared once the job ends, so the job's next run is an ordinary
    // read.
    EXPECT_FALSE(job.IsReadAndSave());
    const QString digits = QStringLiteral("1234567890123");
    for (const char* which : {"eins", "zwei"}) {
        const QString a = Folder(which, digits) + "/" + digits + "_Ausliefer_a.ste";
        EXPECT_TRUE(QFileInfo::exists(a)) << a.toStdString();
        EXPECT_TRUE(plat::IsReadOnly(a));
    }
    // The copy is a ".ste" file of the read set.
    const QString a = Folder("eins", digits) + "/" + digits + "_Ausliefer_a.ste";
    QFile copy(a);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    ASSERT_GT(bytes.size(), 135);
    // Bytes 126 to 134 of the copy hold AE1 and AE2 as 16-bit values, the inputs byte 0x1B, and
    // the motor temperature as a float: 2 + 2 + 1 + 4 = 9 bytes.
    plat::ArchiveReader ar(bytes.mid(126, 9));
    EXPECT_EQ(ar.I16(), 2000);
    EXPECT_EQ(ar.I16(), 6000);
    EXPECT_EQ(ar.U8(), 0x1B);
    EXPECT_FLOAT_EQ(ar.F32(), 4210.0f);
    // The tag is changed before reopening, so the check below proves the tag was loaded from the
    // copy.
    g_ParameterSet.szActuatorTag[0] = u'Y';
    ASSERT_TRUE(doc->OnOpenDocument(a));
    EXPECT_EQ(Text(g_ParameterSet.szActuatorTag), QStringLiteral("SIM VELOR 01"));
}

// Whatever went into the set between the test bench's start of the read and the job's first
// tick (a page storing its controls, a file) does not reach the copy: that read starts from
// the reset set. The read-back after a write keeps what the actuator does not send.
TEST_F(DeliveryCopies, OnlyTheReadAndSaveJobStartsFromTheResetSet) {
    struct Case {
        bool readAndSave;
        QString remarks;
        uint16_t timeTable;
    };
    // Read-and-save must replace the stray remarks and time tables with the reset values ("--",
    // 300); an ordinary read keeps "Schieber 3" and 7.
    const Case cases[] = {{true, QStringLiteral("--"), 300}, {false, QStringLiteral("Schieber 3"), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readAndSave ? "read and save" : "read back");
        // Each case starts from the same initialised set before the stray values are put in.
        doc->InitParameterGlobals();
        const char16_t remarks[] = u"Schieber 3";
        std::copy(std::begin(remarks), std::end(remarks), g_ParameterSet.szRemarks);
        std::fill(std::begin(g_ParameterSet.wOfs440), std::end(g_ParameterSet.wOfs440), uint16_t(7));
        std::fill(std::begin(g_ParameterSet.wOfs479), std::end(g_ParameterSet.wOfs479), uint16_t(7));
        CReadAllJob job;
        job.SetDocument(doc.get());
        job.SetReadAndSave(c.readAndSave);
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_EQ(Text(g_ParameterSet.szRemarks), c.remarks);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(g_ParameterSet.wOfs440[i], c.timeTable) << i;
            EXPECT_EQ(g_ParameterSet.wOfs479[i], c.timeTable) << i;
        }
    }
}

// A read-and-save that does not complete (Cancel, or the actuator gone midway) leaves no
// read-and-save behind: the next read, the write's read-back say, is an ordinary one. It
// writes no copies and keeps what the actuator does not send.
TEST_F(DeliveryCopies, AReadAndSaveThatDoesNotCompleteLeavesAnOrdinaryReadBehindIt) {
    // In both cases the job ends without success and drops its read-and-save flag. The same job
    // object is then run against a healthy actuator, where it must act as an ordinary read: it
    // keeps the remarks and writes no copies.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "actuator gone");
        sim::SimActuator::Config config;
        if (!cancel) {
            config.fault = sim::FaultMode::Silence;
            config.faultAfter = 40;
            config.faultCount = 1000000;
        }
        Configure(config);
        CReadAllJob job;
        job.SetDocument(doc.get());
        job.SetReadAndSave(true);
        bool ended = false;
        for (int i = 0; i < 20000 && !ended; ++i) {
            const int next = job.Tick();
            ended = next < 0;
            if (ended) break;
            // Cancels once more than 40 requests have been made; the flag is cleared after the
            // loop so that the second run is not aborted.
            if (cancel && dev->RequestCount() > 40) g_bAbortRequested = 1;
            clock.Advance(uint32_t(next));
        }
        ASSERT_TRUE(ended);
        EXPECT_NE(LastJobOutcome().result, kJobDone);
        EXPECT_FALSE(job.IsReadAndSave());
        g_bAbortRequested = 0;

        // A default configuration brings back an answering actuator for the second run.
        Configure(sim::SimActuator::Config{});
        const char16_t remarks[] = u"Schieber 3";
        std::copy(std::begin(remarks), std::end(remarks), g_ParameterSet.szRemarks);
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_EQ(Text(g_ParameterSet.szRemarks), QStringLiteral("Schieber 3"));
        // Neither bench folder exists, so neither the broken run nor the following ordinary read
        // wrote a copy.
        for (const char* which : {"eins", "zwei"})
            EXPECT_FALSE(QDir(bench.filePath(which)).exists()) << which;
    }
}

}  // namespace

#endif
