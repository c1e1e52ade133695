// What a run counts for the campaign: every single check by invariant, and every job by its
// number, started and ended done, failed or cancelled.

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "link/CommState.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

std::vector<unsigned>& RegisteredJobs() {
    static std::vector<unsigned> jobs;
    return jobs;
}

}  // namespace

std::string JobName(unsigned job) {
    switch (job) {
        case 1:
            return "read";
        case 2:
            return "write";
        case 3:
            return "live-read";
        case 4:
            return "write-checked";
        case 6:
            return "fieldbus-read";
        case 7:
            return "fieldbus-write";
        case 8:
            return "fieldbus-live";
        case 9:
            return "factory-data";
        case 10:
            return "control-word";
        case 12:
            return "local-remote";
        case 13:
            return "curve-recording";
        case 15:
            return "curve-read";
        case 16:
            return "clear-history";
        case 17:
            return "upload-end";
        case 18:
            return "simulation";
        case 19:
            return "dip-switches";
        case 20:
            return "pot-deviation";
        case 21:
            return "min-max";
        case 22:
            return "read-transmitter";
        case 23:
            return "write-transmitter";
        case 24:
            return "service-flag";
        case 25:
        case 29:
            return "flange";
        case 26:
        case 27:
            return "clock";
        case 28:
            return "data-recording";
        default:
            return "job";
    }
}

const std::vector<unsigned>& ProgramJobs() {
    return RegisteredJobs();
}

std::string CampaignText(const std::map<std::string, size_t>& checked, const std::map<unsigned, JobTally>& jobs,
                         size_t liveActions, size_t actions) {
    std::ostringstream out;
    out << "WORLD live " << liveActions << " of " << actions << "\n";
    for (const std::string& name : InvariantNames()) {
        const auto it = checked.find(name);
        out << "CHECKED " << name << " " << (it == checked.end() ? 0 : it->second) << "\n";
    }
    for (const auto& [job, n] : jobs)
        out << "JOB " << job << " " << JobName(job) << " started " << n.started << " done " << n.done << " failed "
            << n.failed << " cancelled " << n.cancelled << "\n";
    for (unsigned job : ProgramJobs())
        if (!jobs.count(job) || jobs.at(job).started == 0) out << "NEVER " << job << " " << JobName(job) << "\n";
    return out.str();
}

std::string ToMoveText(const std::map<unsigned, size_t>& toMove) {
    std::ostringstream out;
    for (const auto& [job, n] : toMove) out << "MOVE " << job << " " << JobName(job) << " " << n << "\n";
    return out.str();
}

void Session::Checked(const char* invariant) {
    ++m_result.checks;
    ++m_result.checked[invariant];
}

void Session::NoteWorldAtStep() {
    if (!m_line->Dead() && g_nComPort == kRandomUserCom) ++m_result.liveActions;
}

void Session::NoteRegisteredJobs() {
    std::vector<unsigned>& jobs = RegisteredJobs();
    if (!jobs.empty()) return;
    for (unsigned id = 1; id <= 40; ++id)
        if (g_JobDispatcher.HasJob(id)) jobs.push_back(id);
}

void Session::NoteJobStart(unsigned job) {
    if (job == 0) return;
    // The set a close's save during this job's run is to write: the one it began with.
    NoteJobSaveReference();
    if (job == m_jobInFlight) return;
    if (m_jobInFlight != 0)
        NoteJobEnd(m_jobInFlight, g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobFailed ? kJobFailed : kJobDone);
    m_jobInFlight = job;
    m_jobCancelAsked = false;
    ++m_result.jobs[job].started;
}

void Session::NoteJobEnd(unsigned job, int result) {
    if (job != m_jobInFlight) NoteJobStart(job);
    JobTally& n = m_result.jobs[job];
    if (job == 1 && (result != kJobDone || m_jobCancelAsked)) ++m_readsUndone;
    if (result == kJobDone) {
        // A read, or a write with its read-back, that ended done replaced the set: what was
        // typed before goes with it. A read-and-save wrote its delivery copies of this set.
        if (job == 1 || job == 2 || job == 4 || job == 9) m_typed.clear();
        if (job == 1) NoteDeliveryReference();
        // A close asked during this job saves, if at all, the user's set of the job's start,
        // to the file its question named, also when the read ended under the question.
    }
    if (m_jobCancelAsked)
        ++n.cancelled;
    else if (result == kJobDone)
        ++n.done;
    else
        ++n.failed;
    m_jobInFlight = 0;
    m_jobCancelAsked = false;
}

void Session::NoteJobOutcome(const JobOutcome& outcome) {
    if (outcome.result == kJobRunning)
        NoteJobStart(outcome.job);
    else
        NoteJobEnd(outcome.job, outcome.result);
}

// Jobs that report no outcome of their own end when nothing runs any more; the dispatcher's
// job-done flag tells how.
void Session::NoteJobsAtStep() {
    if (m_jobInFlight != 0 && !JobRuns())
        NoteJobEnd(m_jobInFlight, g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobFailed ? kJobFailed : kJobDone);
}

}  // namespace randomuser
