#include "jobs/JobResult.h"

#include <map>

namespace {
JobOutcome s_last;
std::map<unsigned, JobOutcome> s_byJob;
}  // namespace

const JobOutcome& LastJobOutcome() {
    return s_last;
}
void RecordJobOutcome(const JobOutcome& outcome) {
    s_last = outcome;
    s_byJob[outcome.job] = outcome;
}
JobOutcome LastOutcomeOfJob(unsigned job) {
    const auto it = s_byJob.find(job);
    return it != s_byJob.end() ? it->second : JobOutcome{job, kJobRunning, 0};
}
void ForgetJobOutcome(unsigned job) {
    s_byJob.erase(job);
}
