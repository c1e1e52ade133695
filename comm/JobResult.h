#pragma once
// How the last job ended, for whoever waits for it (dialogs, the unattended start-up).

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
