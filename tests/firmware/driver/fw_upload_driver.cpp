// fw_upload_driver: runs the engines of the direct-upload dialog without a window, for tests
// and scripts. The file's type and the box "mit Bootschalter" (--boot-switch) choose the road
// as the dialog does; what the dialog would show is printed, one line each:
//   STEP <image> <text>   a step line (again when its image changes)
//   LOG <text>            a log line
//   BOX <id>              a message box (answered with its default button; questions: No)
//   STATUS <code>         the status line
// The exit code is the final status. --job17 runs the end-of-upload job after a complete
// bootstrap-loader upload, on the same COM port.
// SIGINT is the dialog's "Abbrechen" during a serial upload (past the erase its question is
// answered No); SIGTERM is the dialog going away with the program: the upload ends as
// cancelled without a question. Either ends a running update script with its group.

#include <signal.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/BootLoaderUpload.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/DirectUploadSequence.h"
#include "firmware/FirmwareFile.h"
#include "firmware/LpcBootDevice.h"
#include "firmware/ScriptUpload.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/ServiceJobs.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

constexpr int kUsage = 2;

// The upload's cancel flag, set by the signals (a lock-free store is safe in a handler).
std::atomic<int> g_cancel{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
    g_cancel.store(signal == SIGTERM ? CDirectUploadSequence::kCancelForced : CDirectUploadSequence::kCancelByUser);
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: fw_upload_driver --com N --file F [options]\n"
                 "  --mode 1|2        1 serial (default), 2 Bluetooth\n"
                 "  --boot-switch     the box \"mit Bootschalter\" ticked\n"
                 "  --loader PATH     the bootstrap loader image (default: BSL.B86 beside this program)\n"
                 "  --update-boot     boot-loader update mode (VELOR files with the boot switch)\n"
                 "  --set F.ste       the parameter set in memory (its firmware and variant)\n"
                 "  --sysfs-root D    the folder the USB devices are listed in\n"
                 "  --script-dir D    the folder of the update scripts (default: this program's)\n"
                 "  --job17           the end-of-upload job after a complete loader upload\n");
}

void Print(const char* kind, const QString& text) {
    std::printf("%s %s\n", kind, text.toUtf8().constData());
    std::fflush(stdout);
}

// Prints what the engines report, as the dialog would show it.
class Printer : public BootLoaderReport,
                public DirectUploadReport,
                public ScriptUploadReport,
                public plat::MessagePresenter {
public:
    explicit Printer(int fileType) : m_fileType(fileType) { m_previous = plat::SetMessagePresenter(this); }
    ~Printer() override { plat::SetMessagePresenter(m_previous); }

    void AppendLog(const QString& text, bool lineEnd) override {
        m_line += text;
        if (!lineEnd) return;
        Print("LOG", m_line);
        m_line.clear();
    }
    void FlushLog() {
        if (!m_line.isEmpty()) AppendLog(QString(), true);
    }
    void ShowError(unsigned textId) override { Box(textId); }
    void SetProgress(uint64_t, uint64_t) override {}
    void UploadComplete() override { m_complete = true; }
    void UploadFinished(int status) override {
        m_scriptStatus = status;
        m_scriptDone = true;
    }
    void ClearSteps() override { m_step.clear(); }
    void AddStep(unsigned textId) override { AddStepText(textId, QString(), 0); }
    void AddStepText(unsigned textId, const QString& text, int image) override {
        m_step = CDiaFWLadenDirekt::StepLine(textId, text, m_fileType);
        SetStepState(image);
    }
    void SetStepState(int image) override {
        if (image != 1 && image != 2) image = 0;
        Print("STEP", QString::number(image) + u' ' + m_step);
    }
    void ShowStatus(int code) override {
        m_status = code;
        Print("STATUS", QString::number(code));
    }
    void EnableCancel(bool) override {}
    bool AskYesNo(unsigned textId) override {
        Box(textId);
        return false;
    }
    int Show(const plat::MessageRequest& request) override {
        Box(request.textId);
        return plat::DefaultAnswer(request.flags);
    }
    // The final status, unless the status line already shows it.
    void Final(int status) {
        FlushLog();
        if (m_status != status) ShowStatus(status);
    }

    bool m_complete = false;
    bool m_scriptDone = false;
    int m_scriptStatus = -1;

private:
    void Box(unsigned textId) { Print("BOX", QString::number(textId)); }

    int m_fileType;
    int m_status = -1;
    QString m_line;
    QString m_step;
    plat::MessagePresenter* m_previous = nullptr;
};

// The job timers on the wall clock: one armed timer at a time, as the end-of-upload job uses.
class WallTimers : public JobTimers {
public:
    unsigned SetTimer(unsigned id, uint32_t elapseMs) override {
        armed = id;
        period = elapseMs;
        return id;
    }
    bool KillTimer(unsigned id) override {
        if (armed != id) return false;
        armed = 0;
        return true;
    }
    unsigned armed = 0;
    uint32_t period = 0;
};

// The job asks again while the switch stays on, and a box's default answer is OK: a run that
// never ends is cut off after this many ticks.
constexpr int kMaxJobTicks = 20000;

int RunEndOfUploadJob(int comPort, CParDoc& doc) {
    g_nInterfaceType = 4;
    g_nComPort = uint8_t(comPort);
    WallTimers timers;
    CJobDispatcher dispatcher;
    dispatcher.SetTimers(&timers);
    RegisterServiceJobs(dispatcher, doc, nullptr);
    if (!dispatcher.StartJob(QueuedLoaderReport::kJobEndOfUpload, 0)) return CJobDispatcher::kJobFailed;
    for (int tick = 0; timers.armed; ++tick) {
        if (tick == kMaxJobTicks) return CJobDispatcher::kJobFailed;
        QThread::msleep(timers.period);
        dispatcher.OnTimer(timers.armed);
    }
    return dispatcher.m_nJobDone;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int com = 0, mode = CDiaFWLadenDirekt::kModeSerial;
    bool bootSwitch = false, updateBoot = false, job17 = false;
    QString file, loader = CBootLoaderUpload::DefaultLoaderPath(), set, sysfsRoot = DefaultUsbDeviceFolder();
    QString scriptDir = QCoreApplication::applicationDirPath();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--boot-switch") {
            bootSwitch = true;
        } else if (arg == "--update-boot") {
            updateBoot = true;
        } else if (arg == "--job17") {
            job17 = true;
        } else if ((arg == "--com" || arg == "--mode") && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end) return Usage(), kUsage;
            (arg == "--com" ? com : mode) = int(n);
        } else if (hasValue && (arg == "--file" || arg == "--loader" || arg == "--set" || arg == "--sysfs-root" ||
                                arg == "--script-dir")) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (arg == "--file") file = value;
            if (arg == "--loader") loader = value;
            if (arg == "--set") set = value;
            if (arg == "--sysfs-root") sysfsRoot = value;
            if (arg == "--script-dir") scriptDir = value;
        } else {
            Usage();
            return kUsage;
        }
    }
    if (com < 1 || com > 99 || file.isEmpty() || (mode != 1 && mode != 2)) return Usage(), kUsage;

    CParDoc doc;
    doc.InitParameterGlobals();
    const int type = ClassifyFirmwareFilePath(file);
    Printer printer(type);
    if (!set.isEmpty() && !doc.OnOpenDocument(set)) {
        std::fprintf(stderr, "fw_upload_driver: cannot read %s\n", qPrintable(set));
        return kUsage;
    }
    const bool velorAllowed =
        VelorFilesAllowed(updateBoot, StoredFirmwareNumber(), g_VariantFlags.bAdvancedVariant != 0);

    using Road = CDiaFWLadenDirekt::Road;
    const Road road = CDiaFWLadenDirekt::RoadFor(type, bootSwitch, velorAllowed);
    if (road == Road::Refused) {
        plat::MessageBoxRes(10628);  // "Hochladen der Firmware-Datei nicht zulässig!"
        printer.Final(1);
        return 1;
    }
    // The stop signals are caught before the first status line, so a caller that has seen it
    // may send them.
    CatchStopSignals();
    printer.ShowStatus(3);
    std::atomic<int>& cancel = g_cancel;
    CComIoFW port;
    int status = 0;
    switch (road) {
        case Road::BootLoader: {
            CBootLoaderUpload upload(port, printer, cancel);
            status = upload.Run(com, file, loader);
            break;
        }
        case Road::Script: {
            CScriptUpload script(printer);
            script.SetProgramFolder(scriptDir);
            script.SetBootDeviceCheck([sysfsRoot] { return IsLpcBootDevicePresent(sysfsRoot); });
            ScriptUploadRequest request;
            request.firmwarePath = file;
            request.fileType = type;
            request.unmaskVlr = type == kFwTypeVelorQnVlr || type == kFwTypeVelorMxVlr;
            script.Start(request);
            while (!printer.m_scriptDone && cancel.load() == 0) {
                QThread::msleep(CScriptUpload::kPollPeriodMs);
                script.Poll();
            }
            // Stopped: the script's group is ended with the engine.
            status = printer.m_scriptDone ? printer.m_scriptStatus : int(CDirectUploadSequence::kStatusCancelled);
            break;
        }
        default: {
            CDirectUploadSequence sequence(port, printer, cancel);
            status = road == Road::DirectClassic ? sequence.RunClassic(com, mode, file)
                                                 : sequence.RunVelor(com, mode, road == Road::DirectVelorMasked, file);
            break;
        }
    }
    printer.Final(status);
    if (job17 && printer.m_complete) {
        const int job = RunEndOfUploadJob(com, doc);
        printer.FlushLog();
        std::printf("JOB17 %s\n", job == CJobDispatcher::kJobFinished ? "done" : "failed");
        std::fflush(stdout);
    }
    return status;
}
