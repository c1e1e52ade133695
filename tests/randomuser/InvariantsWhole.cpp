// The checks that a job reported done did its whole walk: a write sent every register its walk
// and its catalogue had to send, and the actuator it identified holds each with the set's
// value; a read took every register of its walks and its catalogue and left no request
// unanswered. What a walk has to take comes from the random user's own jump tables and
// catalogue (Oracle.h), not from the program's. With the mutations that break each.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace invariants_whole {

bool Handshake(const LineRequest& r) {
    return r.request.handshake;
}

// An open whose handshake got no proper answer runs plain: any actuator on the cable answers it.
std::vector<bool> PlainOpens(const std::vector<LineRequest>& log, size_t from) {
    std::vector<bool> plain(log.size() - std::min(from, log.size()), false);
    bool on = false;
    for (size_t i = from; i < log.size(); ++i) {
        if (Handshake(log[i]) || log[i].reopened) on = OpensPlain(log[i]);
        plain[i - from] = on;
    }
    return plain;
}

std::string List(const std::vector<uint16_t>& regs) {
    std::ostringstream s;
    for (size_t i = 0; i < regs.size() && i < 12; ++i) s << (i ? " " : "") << regs[i];
    if (regs.size() > 12) s << " ... (" << regs.size() << ")";
    return s.str();
}

bool IsService(uint32_t access) {
    return access == 67 || access == 38;
}

}  // namespace invariants_whole

std::optional<std::string> RequestLeftUnanswered(const std::vector<LineRequest>& log, size_t from) {
    using invariants_whole::Handshake;
    // The access each request went out under, as the actuator on the line held it. A request that
    // reached no actuator (the cable pulled, the actuator silent) changed nothing there: the
    // actuator held then what the next request that reached it found. The access the line's deaf
    // stand-in logs for it is that of whatever it overheard before, no actuator's.
    std::vector<uint32_t> accessHeld(log.size() - std::min(from, log.size()));
    std::optional<uint32_t> next;
    for (size_t i = log.size(); i-- > from;) {
        const LineRequest& r = log[i];
        if (r.unit >= 0) next = r.request.access;
        accessHeld[i - from] = r.unit < 0 && next ? *next : r.request.access;
    }
    // The last sending of each request: a request repeated until it was answered was answered.
    std::map<std::tuple<uint16_t, uint16_t, uint32_t>, bool> lastAnswered;
    // In an open that runs plain any actuator on the cable answers, each under the access it
    // holds, and nothing tells the program which one did: a request that one actuator left
    // unanswered is settled by its answered repeat to another.
    std::map<std::tuple<uint16_t, uint16_t, uint32_t>, int> plainUnit;
    bool plain = false;
    for (size_t i = from; i < log.size(); ++i) {
        const LineRequest& r = log[i];
        const sim::RequestRecord& q = r.request;
        if (q.handshake || r.reopened) plain = OpensPlain(r);
        // Register 77 may stay silent; the handshake is the open's, not the read's.
        if (Handshake(r) || (q.command == 0x1000 && q.number == 77)) continue;
        // A write of register 0 that took effect though its answer was lost is sent again
        // under the access it set: the same request all the same.
        const bool access = q.command == 0x2000 && q.number == 0;
        const std::tuple<uint16_t, uint16_t, uint32_t> key{q.command, q.number,
                                                           access ? q.value : accessHeld[i - from]};
        lastAnswered[key] = r.answered;
        if (!plain || r.unit < 0) continue;
        if (!r.answered) {
            plainUnit[key] = r.unit;
            continue;
        }
        for (auto& [other, answered] : lastAnswered) {
            const auto unit = plainUnit.find(other);
            if (!answered && std::get<0>(other) == q.command && std::get<1>(other) == q.number &&
                unit != plainUnit.end() && unit->second != r.unit)
                answered = true;
        }
    }
    for (const auto& [key, answered] : lastAnswered) {
        if (answered) continue;
        const auto& [command, number, access] = key;
        std::ostringstream s;
        s << std::hex << command << std::dec << ":" << number
          << (command == 0x2000 && number == 0 ? " of the value " : " under access ") << access;
        return s.str();
    }
    return std::nullopt;
}

oracle::WalkInputs Session::WalkInputsOf(const QByteArray& image) {
    oracle::WalkInputs in;
    in.fw = oracle::FirmwareOf(image);
    in.basicForAdvanced = m_doc && m_doc->m_bBasicForAdvanced != 0;
    // A basic set written into an advanced actuator walks the advanced table.
    in.advanced = oracle::AdvancedOf(image) || in.basicForAdvanced;
    in.processData = g_ParameterSet.bPzdAssignmentValid != 0;
    in.smallPartTurn = g_VariantFlags.bSmallPartTurn != 0;
    in.partTurnQ = g_VariantFlags.bPartTurnQ != 0;
    in.splitRange = g_VariantFlags.bSplitRange != 0;
    in.travelDependentSpeed = g_VariantFlags.bTravelDependentSpeed != 0;
    in.travelDependentTimes = g_VariantFlags.bTravelDependentTimes != 0;
    in.externalSpeedSetpoint = g_VariantFlags.bExternalSpeedSetpoint != 0;
    in.outputsHeld = OutputsHeld();
    in.newGeneration = g_ParameterSet.bNewGeneration != 0;
    return in;
}

// A write of the parameters (jobs 2 and 4) reported done sent every register of pass 1 (by its jump table), the two
// fieldbus addresses of pass 2 and every catalogue parameter the write takes for the set's firmware and variant, each
// answered by the actuator it identified, which now holds each with the value the set gave when the write began.
void Session::CheckWriteWhole(size_t from) {
    using namespace invariants_whole;
    // Job 9 writes the factory data alone: no walk.
    if (m_job.image.isEmpty() || m_job.job == 9) return;
    // A write whose identification found another actuator, which the user let the write with
    // factory data take over (its question answered "Ja"), ends done without a walk: the
    // write that follows is judged on its own.
    if (m_job.job == 2 && m_doc && (m_doc->m_wWriteCheck & 0x0401) == 0x0401) return;
    const std::vector<LineRequest>& log = m_line->Log();
    const std::vector<bool> plain = PlainOpens(log, from);
    // What went out plain cannot be followed to one actuator: no program could.
    for (size_t i = from; i < log.size(); ++i)
        if (plain[i - from]) return;
    int target = -1;
    for (size_t i = from; i < log.size() && target < 0; ++i)
        if (log[i].answered && log[i].unit >= 0 && log[i].request.command == 0x1000) target = log[i].unit;
    if (target < 0) return;
    const oracle::WalkInputs in = WalkInputsOf(m_job.image);
    const std::vector<uint16_t> pass1 = oracle::WritePass1(in);
    Checked(inv::kWriteWhole);
    if (pass1.empty()) {
        Fail(inv::kWriteWhole, "the write walk's jumps do not end for firmware " + std::to_string(in.fw));
        return;
    }
    // The last answered write of each register to the identified actuator: pass 1 and the
    // catalogue under the full access, pass 2 under the service access.
    std::map<uint16_t, const LineRequest*> full, service;
    for (size_t i = from; i < log.size(); ++i) {
        const LineRequest& r = log[i];
        if (r.request.command != 0x2000 || r.request.number == 0 || !r.answered || r.unit != target) continue;
        if (r.request.access == kAccessFull) full[r.request.number] = &r;
        if (IsService(r.request.access)) service[r.request.number] = &r;
    }
    struct Want {
        uint16_t reg;
        const oracle::Field* field;
        const std::map<uint16_t, const LineRequest*>* sent;
        const char* part;
    };
    std::vector<Want> wants;
    for (uint16_t reg : pass1) wants.push_back({reg, oracle::WalkField(reg), &full, "pass 1"});
    for (uint16_t reg : {60, 61}) wants.push_back({reg, oracle::WalkField(reg), &service, "pass 2"});
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(in, true))
        wants.push_back({e->field.reg, &e->field, &full, "the catalogue"});
    m_result.toMove[m_job.job] += wants.size();
    std::vector<uint16_t> missing;
    const char* missingPart = "";
    for (const Want& w : wants) {
        if (w.sent->count(w.reg)) continue;
        if (missing.empty()) missingPart = w.part;
        missing.push_back(w.reg);
    }
    if (!missing.empty()) {
        Fail(inv::kWriteWhole, "job " + std::to_string(m_job.job) + " reported done without writing " + List(missing) +
                                   " (" + missingPart + ", first) to " + UnitLetter(target) + "; firmware " +
                                   std::to_string(in.fw) + (in.advanced ? " advanced" : " basic"));
        return;
    }
    for (const Want& w : wants) {
        if (!w.field) continue;
        const std::optional<uint32_t> want = oracle::WriteValueOf(m_job.image, *w.field);
        if (!want) continue;
        const LineRequest* req = w.sent->at(w.reg);
        const uint32_t held = m_line->Unit(target).GetRegister(req->bank, w.reg);
        if (oracle::SentMatches(*w.field, held, *want)) continue;
        std::ostringstream s;
        s << "job " << m_job.job << " reported done, but " << UnitLetter(target) << " holds " << held << " in "
          << (std::string(w.part) == "the catalogue" ? "parameter " : "register ") << w.reg << " where the set gave "
          << *want << " (file offset " << w.field->offset << ") when the write began";
        Fail(inv::kWriteWhole, s.str());
        return;
    }
}

// A read reported done took every register of its main walk (by its jump table, from 214 down
// to its closing write), of the short walk under the service access and of the catalogue, and
// no request of it was left without an answer. What it took is read-exact's to compare.
void Session::CheckReadWhole(size_t from) {
    using namespace invariants_whole;
    const std::vector<LineRequest>& log = m_line->Log();
    std::set<int> units;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].answered && log[i].unit >= 0) units.insert(log[i].unit);
    // Two actuators in one read: no one walk to follow (read-marker's case).
    if (units.size() > 1) return;
    const oracle::WalkInputs in = WalkInputsOf(SetImage());
    Checked(inv::kReadWhole);
    // The answers by phase: the main walk from the read of 214 to the write of 0 into register
    // 0, the short walk from its access write to its closing write, the catalogue after it.
    enum { kBefore, kMain, kShortAccess, kShort, kCatalogue } phase = kBefore;
    std::map<uint16_t, uint32_t> mainWalk;
    std::set<uint16_t> shortWalk, catalogue;
    bool mainEnded = false, shortEnded = false;
    for (size_t i = from; i < log.size(); ++i) {
        const LineRequest& r = log[i];
        const sim::RequestRecord& q = r.request;
        if (!r.answered) continue;
        const bool control = q.command == 0x2000 && q.number == 0;
        if (phase == kBefore && q.command == 0x1000 && q.number == 214) phase = kMain;
        if (phase == kMain) {
            if (control && q.value == 0) {
                mainEnded = true;
                phase = kShortAccess;
            } else if (q.command == 0x1000) {
                mainWalk[q.number] = q.value;
            }
            continue;
        }
        if (phase == kShortAccess && control && IsService(q.value)) {
            phase = kShort;
            continue;
        }
        if (phase == kShort) {
            if (control && q.value == 0) {
                shortEnded = true;
                phase = kCatalogue;
            } else if (q.command == 0x1000) {
                shortWalk.insert(q.number);
            }
            continue;
        }
        if (phase == kCatalogue && q.command == 0x1000 && q.access == kAccessFull) catalogue.insert(q.number);
    }
    const auto fail = [&](const std::string& what) {
        Fail(inv::kReadWhole, "the read reported done, but " + what + "; firmware " + std::to_string(in.fw) +
                                  (in.advanced ? " advanced" : " basic"));
    };
    if (!mainEnded) return fail("its main walk never reached its end (register 0 := 0)");
    // The values the walk's own jumps depend on (register 11's sign bit) as the read took them.
    const std::vector<uint16_t> main = oracle::ReadMainWalk(in, [&](uint16_t reg) {
        const auto it = mainWalk.find(reg);
        return it == mainWalk.end() ? 0u : it->second;
    });
    m_result.toMove[1] += main.size() + oracle::ReadShortWalk(in).size() + oracle::CatalogueWalk(in, false).size();
    std::vector<uint16_t> missing;
    for (uint16_t reg : main)
        if (reg != 77 && !mainWalk.count(reg)) missing.push_back(reg);
    if (main.empty() || !missing.empty())
        return fail("its main walk took " + std::to_string(mainWalk.size()) + " registers without " + List(missing));
    if (!shortEnded) return fail("its short walk never reached its end");
    for (uint16_t reg : oracle::ReadShortWalk(in))
        if (!shortWalk.count(reg)) missing.push_back(reg);
    if (!missing.empty()) return fail("its short walk went without " + List(missing));
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(in, false))
        if (!catalogue.count(e->field.reg)) missing.push_back(e->field.reg);
    if (!missing.empty())
        return fail("its catalogue took " + std::to_string(catalogue.size()) + " parameters without " + List(missing));
    if (const std::optional<std::string> left = RequestLeftUnanswered(log, from))
        return fail("its request " + *left + " was never answered");
}

// Mutations of the whole walks: a write that leaves one register of its walk unsent (after
// register 104 the walk goes on from 105 as if it had sent it), a read whose main walk is cut
// short after register 150 (the walk goes on at its end, and the read ends done).
void Session::ApplyWholeMutationAtRequest(const LineRequest& r) {
    if (m_wholeMutated || !m_doc) return;
    const sim::RequestRecord& q = r.request;
    if (m_options.mutation == inv::kWriteWhole && q.command == 0x2000 && q.number == 104 && q.access == kAccessFull &&
        (m_job.job == 2 || m_job.job == 4 || m_job.job == 9)) {
        m_wholeMutated = true;
        g_nTransferBlock = 105;
    }
    if (m_options.mutation == inv::kReadWhole && m_job.job == 1 && q.command == 0x1000 && q.number == 150 &&
        q.access == kAccessFull && m_doc->m_Walk.nMode == 1) {
        m_wholeMutated = true;
        m_doc->m_Walk.nRegister = 2;
    }
}

}  // namespace randomuser
