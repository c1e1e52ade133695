/*
 * Keeps the last outcome overall and per job, passing each recorded outcome to an optional
 * listener.
 */
#include "jobs/JobResult.h"

#include <map>
#include <utility>

namespace {
JobOutcome s_last;
std::map<unsigned, JobOutcome> s_byJob;
std::function<void(const JobOutcome&)> s_listener;
}  // namespace

void SetJobOutcomeListener(std::function<void(const JobOutcome&)> listener) {
    s_listener = std::move(listener);
}

const JobOutcome& LastJobOutcome() {
    return s_last;
}
void RecordJobOutcome(const JobOutcome& outcome) {
    s_last = outcome;
    s_byJob[outcome.job] = outcome;
    if (s_listener) s_listener(outcome);
}
JobOutcome LastOutcomeOfJob(unsigned job) {
    const auto it = s_byJob.find(job);
    // A job without an entry reads as running with exit code 0, so a waiter keeps waiting after
    // ForgetJobOutcome.
    return it != s_byJob.end() ? it->second : JobOutcome{job, kJobRunning, 0};
}
void ForgetJobOutcome(unsigned job) {
    s_byJob.erase(job);
}
