#pragma once
// How the last job ended, for whoever waits for it (dialogs, the unattended start-up).

#include <functional>

enum JobResultCode : int { kJobRunning = 0, kJobDone = 1, kJobFailed = 2 };

struct JobOutcome {
    unsigned job = 0;
    int result = kJobRunning;
    // Exit code for the unattended test-bench mode: 0 read and saved, 1 the read failed,
    // -1 a delivery copy could not be written.
    int exitCode = 0;
};

const JobOutcome& LastJobOutcome();
void RecordJobOutcome(const JobOutcome& outcome);

// The outcome job `job` last recorded for itself: a job that hands over to another records
// its own result first, which the next job's end does not overwrite here. Running (result 0)
// when the job recorded nothing since ForgetJobOutcome.
JobOutcome LastOutcomeOfJob(unsigned job);
// Whoever waits for `job` calls this before starting it.
void ForgetJobOutcome(unsigned job);

// Tests watch every outcome as it is recorded (start markers included); empty removes it.
void SetJobOutcomeListener(std::function<void(const JobOutcome&)> listener);
