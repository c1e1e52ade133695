/*
 * Registers the read-all job and the data-recording job with the dispatcher. Each handler runs one
 * tick of its job. It then either re-arms the timer with the period the tick returned, or, when
 * the tick returns -1, passes the job's result to the dispatcher's job-done value.
 */
#include "jobs/ReadJobs.h"

#include "jobs/DataRecordingJob.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ServiceStep.h"

void RegisterReadJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    InstallAccessCloser(dispatcher, doc);
    CReadAllJob& read = ReadAllJob();
    read.SetDocument(&doc);
    read.SetUi(ui);
    dispatcher.RegisterJob(CReadAllJob::kJobId, [&dispatcher, &read](unsigned id) {
        // The read-and-save flag goes into the job before the tick and comes back out after it, so
        // a save during the tick also clears the dispatcher's flag.
        read.SetReadAndSave(dispatcher.m_byReadAndSave != 0);
        const int next = read.Tick();
        dispatcher.m_byReadAndSave = read.IsReadAndSave() ? 1 : 0;
        if (next >= 0)
            dispatcher.Arm(id, uint32_t(next));
        else
            dispatcher.m_nJobDone = read.Result();
    });

    CDataRecordingJob& rec = DataRecordingJob();
    rec.SetDocument(&doc);
    rec.SetUi(ui);
    dispatcher.RegisterJob(CDataRecordingJob::kJobId, [&dispatcher, &rec](unsigned id) {
        const int next = rec.Tick();
        if (next >= 0)
            dispatcher.Arm(id, uint32_t(next));
        else
            dispatcher.m_nJobDone = rec.Result();
    });
}
