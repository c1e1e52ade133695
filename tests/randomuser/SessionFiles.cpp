// The files of the random user's world and the program's start modes: a second set file, a
// damaged and a read-only one, a save that fails for a full disk, a firmware file the upload
// refuses; the program started as a service technician or a test bench starts it.

#include <sys/resource.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <csignal>
#include <sstream>
#include <utility>

#include "app/ModeFlags.h"
#include "app/TorqueCurveCommands.h"
#include "model/DeliveryCopies.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

// A full disk: files may grow to this size only (the set files are larger).
constexpr rlim_t kFullDiskBytes = 256;

bool WriteWorldFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool IsSetDialog(const plat::FileDialogRequest& request) {
    return request.defaultSuffix == QStringLiteral("ste") ||
           request.filters.join(QString()).contains(QStringLiteral(".ste"), Qt::CaseInsensitive);
}

}  // namespace

// The set files beside the one the user saves (set.ste): another set, the same cut short and
// overwritten in its middle, and a read-only copy of it. Written from the set the program
// starts with, the views detached so that no page stores into it.
void Session::PrepareFiles() {
    ParameterSet& ps = g_ParameterSet;
    const ParameterSet kept = ps;
    const char16_t tag[] = u"ZWEITE DATEI";
    std::copy(std::begin(tag), std::end(tag), ps.szActuatorTag);
    ps.nMaintLimitCycles += 1234;
    DocumentObserver* observer = m_doc->GetObserver();
    m_doc->SetObserver(nullptr);
    plat::ArchiveWriter ar;
    m_doc->Serialize(ar);
    m_doc->SetObserver(observer);
    ps = kept;

    const QByteArray second = ar.Data();
    WriteWorldFile(m_dir.filePath(QStringLiteral("second.ste")), second);
    QByteArray damaged = second.left(second.size() * 2 / 3);
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 40 && i < damaged.size(); ++i)
        damaged[i] = char(0xA5 ^ i);
    WriteWorldFile(m_dir.filePath(QStringLiteral("damaged.ste")), damaged);
    const QString readOnly = m_dir.filePath(QStringLiteral("readonly.ste"));
    WriteWorldFile(readOnly, second);
    plat::SetReadOnly(readOnly, true);

    // Torque curves of the actuator's kind, and the same file cut inside its second chart.
    const TorqueCurves keptCurves = g_TorqueCurves;
    const TorqueCurveInfo keptInfo = g_TorqueCurveInfo;
    for (int a = 0; a < kTorqueCurveArrays; ++a)
        for (int i = 0; i < kTorqueCurveSamples; ++i)
            g_TorqueCurves.adCurve[a][i] = (a % 2) ? 20 + (i * 7 + a) % 60 : i;
    g_TorqueCurveInfo.strVersion = QStringLiteral("1.0");
    g_TorqueCurveInfo.nVersion = 10;
    g_TorqueCurveInfo.strOrderNumber = QStringLiteral("8QA75305EE204AA1");
    std::ostringstream curves;
    WriteTorqueCurveFile(curves);
    g_TorqueCurves = keptCurves;
    g_TorqueCurveInfo = keptInfo;
    const QByteArray curveText = QByteArray::fromStdString(curves.str());
    WriteWorldFile(m_dir.filePath(QStringLiteral("curves.xls")), curveText);
    WriteWorldFile(m_dir.filePath(QStringLiteral("damaged-curves.xls")), curveText.left(curveText.size() / 2));
    const QString readOnlyCurves = m_dir.filePath(QStringLiteral("readonly-curves.xls"));
    WriteWorldFile(readOnlyCurves, curveText);
    plat::SetReadOnly(readOnlyCurves, true);

    // A firmware file the upload dialogs do not know (no known name): refused at its start.
    WriteWorldFile(m_dir.filePath(QStringLiteral("broken.h86")), QByteArray(":0000ZZ\n"));
    PrepareFirmwareFiles();
}

QString Session::ChooseFile(const plat::FileDialogRequest& request) {
    if (!m_uploadFile.isEmpty()) return std::exchange(m_uploadFile, QString());
    static const std::string kOwnAnswers = "sdrxb";
    const char peek = PeekAnswer();
    if (kOwnAnswers.find(peek) == std::string::npos) return Run(request);
    const char answer = NextAnswer();
    const bool set = IsSetDialog(request);
    const QString chosen = ChooseWorldFile(answer, set, request.save);
    // A save under the chosen name is one the user was asked about.
    if (set && request.save) NoteAskedName(chosen);
    return chosen;
}

QString Session::ChooseWorldFile(char answer, bool set, bool save) {
    switch (answer) {
        case 's':
            return set ? m_dir.filePath(QStringLiteral("second.ste")) : QString();
        case 'd':
            return set ? m_dir.filePath(QStringLiteral("damaged.ste")) : QString();
        case 'r':
            return set ? m_dir.filePath(QStringLiteral("readonly.ste")) : QString();
        case 'x': {
            if (!set || !save) return QString();
            // The disk fills up during the save: files grow no further until the action ends.
            StartFullDisk();
            return m_dir.filePath(QStringLiteral("full.ste"));
        }
        case 'b':
            return set ? QString() : m_dir.filePath(QStringLiteral("broken.h86"));
        default:
            return QString();
    }
}

// The torque-curve dialogs: the world's answers pick a curve file at once; any other answer
// meets the dialog itself, which the user works like any modal dialog.
QString Session::ChooseCurveFile(QWidget* parent, bool save, const QString& title, const QString& start,
                                 const QString& filter) {
    static const std::string kOwnAnswers = "sdrx";
    if (kOwnAnswers.find(PeekAnswer()) == std::string::npos) {
        QFileDialog dialog(parent, title, start, filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    }
    switch (NextAnswer()) {
        case 's':
            return m_dir.filePath(save ? QStringLiteral("saved-curves.xls") : QStringLiteral("curves.xls"));
        case 'd':
            return save ? QString() : m_dir.filePath(QStringLiteral("damaged-curves.xls"));
        case 'r':
            return m_dir.filePath(QStringLiteral("readonly-curves.xls"));
        case 'x':
            if (!save) return QString();
            StartFullDisk();
            return m_dir.filePath(QStringLiteral("full-curves.xls"));
        default:
            return QString();
    }
}

void Session::StartFullDisk() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFullDiskBytes;
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    m_fullDisk = true;
    m_fullDiskSave = true;
}

void Session::EndFullDisk() {
    if (!m_fullDisk) return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    m_fullDisk = false;
}

void Session::ApplyStartMode(const std::string& mode) {
    g_bServiceMode = mode == "service" ? 1 : 0;
    g_bTestBench = mode == "bench" ? 1 : 0;
    if (mode == "bench") {
        // The bench is set up for its line: the port in the settings, two delivery folders.
        QDir(m_dir.path()).mkpath(QStringLiteral("bench1"));
        QDir(m_dir.path()).mkpath(QStringLiteral("bench2"));
        g_strTestBenchFolder = m_dir.filePath(QStringLiteral("bench1"));
        g_strTestBenchFolder2 = m_dir.filePath(QStringLiteral("bench2"));
        CRegistryAcc::SetPort(kRandomUserCom);
    } else {
        g_strTestBenchFolder.clear();
        g_strTestBenchFolder2.clear();
    }
    SetDeliveryFolders(g_strTestBenchFolder, g_strTestBenchFolder2);
}

}  // namespace randomuser
