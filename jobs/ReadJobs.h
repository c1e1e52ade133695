#pragma once
// Hooks job 1 (read all) and job 28 (data recording) into the dispatcher.

class CJobDispatcher;
class CParDoc;
class JobUi;

// Registers both jobs with `dispatcher`, working on `doc`; `ui` may be null (headless).
// Job 1 takes the dispatcher's read-and-save flag and clears it when it has saved; both set
// the dispatcher's job-done value (1 finished, 2 failed) when they end.
void RegisterReadJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);
