/*
 * One file-scope outcome, replaced whole by each RecordJobOutcome call.
 */
#include "comm/JobResult.h"

namespace {
JobOutcome s_last;
}

const JobOutcome& LastJobOutcome() {
    return s_last;
}
void RecordJobOutcome(const JobOutcome& outcome) {
    s_last = outcome;
}
