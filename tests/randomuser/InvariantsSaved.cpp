// The files the program writes: every set file that appears or changes in the world's folder
// (Save, Save As, the save question of a close or a new set, the close's save once a job it
// waited for has stopped, the test bench's delivery copies) holds the set the user had when
// the save began, under a name the user was asked about.
//
// The reference is the tool's own: the set as the pages would store it, taken on a copy
// before every user action that may save while no job runs; for a close asked during a job,
// the set as it stood when that job began (the job moves the set; the user's is the one
// before it), or the set a read or a write's read-back took when it ended done before the close
// went on (a completed read replaces the set); for a delivery copy, the set the read-and-save read, as it stood at its
// end.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sstream>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "jobs/JobDispatcher.h"
#include "model/ParDoc.h"
#include "platform/Archive.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace invariants_saved {

// The time a run's files carry (Session::StartProgram gives the document this clock).
QDateTime RunClock() {
    return QDateTime(QDate(2026, 1, 1), QTime(12, 0));
}

std::map<QString, QByteArray> SetFiles(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, {QStringLiteral("*.ste")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) files[QFileInfo(path).absoluteFilePath()] = f.readAll();
    }
    return files;
}

// The first byte where `file` differs from `want` outside `skip`, -1 when none; the sizes
// must agree.
int FirstDifference(const QByteArray& file, const QByteArray& want, const std::set<int>& skip) {
    if (file.size() != want.size()) return int(std::min(file.size(), want.size()));
    for (int i = 0; i < int(file.size()); ++i)
        if (file[i] != want[i] && !skip.count(i)) return i;
    return -1;
}

// Where a set file holds the actuator's actual position (a float).
constexpr int kActualPositionAt = 118;

bool IsDeliveryCopy(const QString& path, const QString& root) {
    const QString rel = QDir(root).relativeFilePath(path);
    if (rel.startsWith(QStringLiteral("bench1/")) || rel.startsWith(QStringLiteral("bench2/"))) return true;
    // The test bench names its copies itself, works number and letter, wherever the user's
    // settings put its folders.
    static const QRegularExpression kCopyName(QStringLiteral("^\\d{13}_Ausliefer_[a-z]\\.ste$"));
    return kCopyName.match(QFileInfo(path).fileName()).hasMatch();
}

}  // namespace invariants_saved

// The bytes of the save time (and the checksum over it at the end): found by writing the set
// at two times. Only a set whose date is unset carries the save time.
std::set<int> Session::SaveTimeBytes() {
    std::set<int> bytes;
    DocumentObserver* observer = m_doc->GetObserver();
    m_doc->SetObserver(nullptr);
    plat::ArchiveWriter a, b;
    m_doc->SetClock([] { return QDateTime(QDate(2031, 7, 19), QTime(3, 41, 17)); });
    m_doc->Serialize(a);
    m_doc->SetClock(invariants_saved::RunClock);
    m_doc->Serialize(b);
    m_doc->SetObserver(observer);
    for (int i = 0; i < int(std::min(a.Data().size(), b.Data().size())); ++i)
        if (a.Data()[i] != b.Data()[i]) bytes.insert(i);
    return bytes;
}

void Session::NoteAskedName(const QString& path) {
    if (!path.isEmpty()) m_askedNames.insert(QFileInfo(path).absoluteFilePath());
}

// Before a user action: the set a save in it is to write, when no job runs.
void Session::NoteSaveReference(const Action& a) {
    if (!m_doc || !m_frame) return;
    // The last action's command started a job that has not ticked yet (the test bench's
    // read-and-save runs from the view's own timer, its set reset already): its set is the
    // one before that command, taken then.
    if (m_saveRefValid && m_saveRefBeforeCommand && !m_jobSaveRefValid && JobRuns()) NoteJobSaveReference();
    m_saveRefBeforeCommand = false;
    m_askedNames.clear();
    m_fullDiskSave = false;
    m_pathAtAction = m_doc->GetPathName().isEmpty() ? QString() : QFileInfo(m_doc->GetPathName()).absoluteFilePath();
    m_saveRefValid = false;
    if (a.kind == "close" && JobRuns() && !QApplication::activeModalWidget() && m_jobSaveRefValid) {
        // A close asked during a job saves, if at all, once the job has stopped: the set of
        // the job's start.
        m_closeSaveRef = m_jobSaveRef;
        m_closePath = m_jobPath;
        m_closeSaveRefValid = true;
    }
    static const std::set<std::string> kMaySave = {"cmd", "close", "start"};
    if (!kMaySave.count(a.kind) || JobRuns() || QApplication::activeModalWidget()) return;
    m_saveRef = PagesImage();
    m_saveRefValid = true;
    m_saveRefBeforeCommand = a.kind == "cmd";
}

// At the start of a job's run (across its hand-overs): the set the user had when it began.
void Session::NoteJobSaveReference() {
    const unsigned run = CJobDispatcher::CurrentRun();
    if (!m_doc || (m_jobSaveRefValid && run == m_jobRefRun)) return;
    m_jobRefRun = run;
    // A job a command started in this action: the set before the command (the read command
    // resets the set before its job starts). Else the set as the job found it.
    m_jobSaveRef = m_saveRefValid ? m_saveRef : SetImage();
    m_jobSaveRefValid = true;
    m_jobPath = m_doc->GetPathName().isEmpty() ? QString() : QFileInfo(m_doc->GetPathName()).absoluteFilePath();
}

// A read that ended done: its delivery copies (written just before its end) hold this set.
void Session::NoteDeliveryReference() {
    m_deliveryRef = SetImage();
    m_deliveryRefValid = true;
}

void Session::CheckSavedFiles() {
    using namespace invariants_saved;
    const std::map<QString, QByteArray> now = SetFiles(m_dir.path());
    if (!m_filesSeen) {
        m_files = now;
        m_filesSeen = true;
        return;
    }
    for (const auto& [path, bytes] : now) {
        const auto was = m_files.find(path);
        if (was != m_files.end() && was->second == bytes) continue;
        const std::string name = QDir(m_dir.path()).relativeFilePath(path).toStdString();
        // A save on a full disk leaves what fitted: the program reports it.
        if (m_fullDiskSave) continue;
        const QByteArray* want = nullptr;
        std::string what;
        if (IsDeliveryCopy(path, m_dir.path())) {
            if (!m_deliveryRefValid) continue;
            want = &m_deliveryRef;
            what = "the set the read-and-save read";
        } else {
            Checked(inv::kSaved);
            // The name: one the user gave in a file dialog, or the document's own file.
            const bool asked =
                m_askedNames.count(path) || (m_closeSaveRefValid ? path == m_closePath : path == m_pathAtAction);
            if (!asked && m_failedOnce.insert(inv::kSaved).second) {
                Fail(inv::kSaved, "the program wrote " + name + ", a name the user was not asked about (document: \"" +
                                      QFileInfo(m_pathAtAction).fileName().toStdString() + "\")");
                continue;
            }
            if (m_closeSaveRefValid) {
                want = &m_closeSaveRef;
                what = "the set when the job under the close began";
            } else if (m_saveRefValid) {
                want = &m_saveRef;
                what = "the set as the pages held it when the save began";
            } else {
                continue;
            }
        }
        Checked(inv::kSaved);
        std::set<int> skip = SaveTimeBytes();
        // A close waits for the job under it: the actuator reports its position with every
        // answer, and the set takes it, up to the save (the actual position, four bytes at 118;
        // the checksum at the end sums it).
        if (want == &m_closeSaveRef)
            for (int i = kActualPositionAt; i < kActualPositionAt + 4; ++i) skip.insert(i);
        if (!skip.empty())
            for (int i = std::max(0, int(bytes.size()) - int(sizeof(double))); i < int(bytes.size()); ++i)
                skip.insert(i);
        const int at = FirstDifference(bytes, *want, skip);
        if (at >= 0 && m_logRequests)
            std::printf("  saved: %s differs at %d; from the job's start set at %d, from the set now at %d\n",
                        name.c_str(), at, FirstDifference(bytes, m_jobSaveRef, skip),
                        m_doc ? FirstDifference(bytes, SetImage(), skip) : -2);
        if (at >= 0 && m_logRequests)
            std::printf("  saved: file %s, wanted %s\n", bytes.mid(std::max(0, at - 8), 24).toHex().constData(),
                        want->mid(std::max(0, at - 8), 24).toHex().constData());
        if (at >= 0 && m_failedOnce.insert(inv::kSaved).second) {
            std::ostringstream s;
            s << "the program wrote " << name << " (" << bytes.size() << " bytes), which differs from " << what << " ("
              << want->size() << " bytes) at byte " << at;
            Fail(inv::kSaved, s.str());
        }
    }
    m_files = now;
    // The close's save is over once the program ended, or the window stayed and nothing runs.
    if (m_frame && m_frame->isVisible() && !JobRuns()) m_closeSaveRefValid = false;
    if (!JobRuns()) m_jobSaveRefValid = false;
}

}  // namespace randomuser
