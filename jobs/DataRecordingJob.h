#pragma once
// Job 28: the data recording. Reads position, DC link current and (where the actuator
// measures it) torque about once a second for g_nRecordingMinutes minutes and writes one
// ';'-separated line per sample, decimal commas, into "DataLog_YYYY_MM_DD_HH_MM.csv" in
// DataLogFolder(). Its end names the file in a message.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>

class CParDoc;
class JobUi;

class CDataRecordingJob {
public:
    static constexpr unsigned kJobId = 28;

    CDataRecordingJob() = default;
    CDataRecordingJob(const CDataRecordingJob&) = delete;
    CDataRecordingJob& operator=(const CDataRecordingJob&) = delete;

    void SetDocument(CParDoc* doc) { m_pDoc = doc; }
    void SetUi(JobUi* ui) { m_pUi = ui; }
    // Local time for the file name and the lines (tests replace it).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Ends the recording after the next line; before the first line, once the request in
    // flight is answered (and register 0 is back at 0 when an access code went out).
    void RequestStop() { m_bStop = true; }
    // Writes one line to the open file and returns the bytes written (tests put a failing
    // disk in; by default QFile::write).
    using Writer = std::function<qint64(QFile&, const QByteArray&)>;
    void SetWriter(Writer writer) { m_writer = std::move(writer); }

    // One timer tick: the period to re-arm with, or -1 when the job has ended.
    int Tick();
    int Phase() const { return m_nPhase; }
    // 0 while running, 1 done, 2 failed.
    int Result() const { return m_nResult; }
    const QString& FilePath() const { return m_strPath; }

private:
    QDateTime Now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    // A guarded request of this phase: 1 running, 0 answered, 2 given up.
    int Guarded(uint16_t command, uint16_t number, uint32_t value);
    // False when the file could not be opened or its header not written (message shown;
    // the file is then closed).
    bool OpenFile();
    // False when the line could not be written whole: the file is cut back to its last whole
    // line and closed, and the user is told which file.
    bool Append(const QByteArray& bytes);
    bool WriteLine();
    int End(int result);
    // A stop before the first line: the link closed, the file (header only) removed. Register 0
    // has been written back to 0 before, when an access code had gone out.
    int EndStartUp();

    CParDoc* m_pDoc = nullptr;
    JobUi* m_pUi = nullptr;
    std::function<QDateTime()> m_now;
    int m_nPhase = 0;
    int m_nResult = 0;
    bool m_bRunning = false;  // from the first tick of a recording to its end
    int m_nLines = 0;         // sample lines written by this recording
    bool m_bStop = false;
    bool m_bWriteFailed = false;
    bool m_bFileOpened = false;  // this run created its file
    qint64 m_nGoodSize = 0;      // bytes of whole lines in the file
    Writer m_writer;
    bool m_bTorque = false;
    float m_fPosition = 0;
    float m_fCurrent = 0;
    float m_fTorque = 0;
    uint32_t m_dwStartTick = 0;
    QFile m_file;
    QString m_strPath;
};

// The absolute folder the data log goes to: the setting "TextfilePath", or the working folder
// when it is empty (a relative setting counts from the working folder). The recording dialog
// shows the same folder.
QString DataLogFolder();

// The one instance behind the parameter view's timer 28.
CDataRecordingJob& DataRecordingJob();
