// Where a data log goes: "Datenaufzeichnung" shows the absolute folder the recording then
// writes its file to, also when "TextfilePath" is empty or relative, and the end of the
// recording names the file it wrote.

#include "jobs/test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "dialogs/DiaAufz.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"

namespace recording_folder_test {

namespace {

constexpr unsigned kIdsRecordingSaved = 60306;

class RecordingFolder : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        ASSERT_TRUE(m_work.isValid());
        m_oldCwd = QDir::currentPath();
        // The working folder is where a log without a folder setting goes: one of this test's own.
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
        m_job.SetDocument(doc.get());
        m_job.SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(12, 34, 0)); });
        g_nRecordingMinutes = 1;
    }
    void TearDown() override {
        QDir::setCurrent(m_oldCwd);
        g_bRecordingActive = 0;
        JobTest::TearDown();
    }
    // The folder "Datenaufzeichnung" shows.
    static QString ShownFolder() {
        CDiaAufz dlg;
        QString shown;
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.GetDlgItemText(CDiaAufz::IDC_EDIT_FOLDER);
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
        return shown;
    }

    QTemporaryDir m_work;
    QString m_oldCwd;
    CDataRecordingJob m_job;
};

TEST_F(RecordingFolder, ShownFolderIsAbsoluteAndTakesTheFileNamedAtTheEnd) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(m_work.path()).mkdir(QStringLiteral("protokolle")));
    const struct {
        const char* name;
        QString setting;
        QString folder;  // where the file must be
    } cases[] = {
        {"no setting", QString(), m_work.path()},
        {"relative setting", QStringLiteral("protokolle"), m_work.filePath(QStringLiteral("protokolle"))},
        {"absolute setting", elsewhere.path(), elsewhere.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistryAcc::SetTextfilePath(c.setting);
        messages.Clear();
        const QString shown = ShownFolder();
        EXPECT_TRUE(QDir::isAbsolutePath(shown)) << shown.toStdString();
        EXPECT_EQ(QDir(shown).canonicalPath(), QDir(c.folder).canonicalPath());

        g_bRecordingActive = 1;
        ASSERT_TRUE(RunToEnd(m_job));
        EXPECT_EQ(m_job.Result(), kJobDone);
        const QFileInfo file(m_job.FilePath());
        EXPECT_TRUE(file.isFile());
        EXPECT_EQ(file.fileName(), QStringLiteral("DataLog_2024_05_03_12_34.csv"));
        EXPECT_EQ(file.absolutePath(), QDir::cleanPath(shown));
        EXPECT_GT(file.size(), 1000);

        ASSERT_EQ(messages.ShownIds(), std::vector<unsigned>{kIdsRecordingSaved});
        EXPECT_TRUE(messages.Shown()[0].text.contains(file.absoluteFilePath()))
            << messages.Shown()[0].text.toStdString();
        EXPECT_EQ(QDir::currentPath(), QDir(m_work.path()).absolutePath());
    }
}

// A recording that could not open its file has no file to name: only the file error shows.
TEST_F(RecordingFolder, EndWithoutAFileNamesNone) {
    CRegistryAcc::SetTextfilePath(m_work.filePath(QStringLiteral("fehlt/tiefer")));
    g_bRecordingActive = 1;
    ASSERT_TRUE(RunToEnd(m_job));
    EXPECT_EQ(m_job.Result(), kJobFailed);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.ShownIds()[0], kIdsRecordingSaved);
}

}  // namespace

}  // namespace recording_folder_test

#endif
