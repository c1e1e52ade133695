// The checks that span a whole job (from its first request to its end, whatever the user did
// meanwhile) and compare values: what a read took, what a write sent, what the pages show,
// how long a job runs on a live line, what a close is to ask. With the mutations that break
// each of them on purpose.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PageInputs.h"
#include "app/ParView.h"
#include "jobs/JobConstants.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveRegisters.h"
#include "jobs/ReadWalkTables.h"
#include "jobs/WriteWalkTables.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/Archive.h"
#include "platform/DataExchange.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

constexpr const char* kMutationShownOneField = "shown:one-field";
constexpr const char* kMutationReadFactor = "read-exact:factor";
// What `shown` looks after when "Neu" started a read that did not end done: the new set, given
// back, with nothing of the set "Neu" replaced.
constexpr const char* kShownAfterNewRead = "\"Neu\" and its read that did not end done";

// Fake time a job may run on a line that answers at once: a whole write with its identification,
// factory data, walk, commit waits and read-back fits with room. Time on the slow line is not
// counted (1.5 s a reply would stretch any bound a run can fill).
constexpr uint32_t kLiveJobLimitMs = 90000;
// Register 0 opens, closes and sets the access of the link; no value of the set.
bool IsControl(const sim::RequestRecord& r) {
    return r.command == 0x2000 && r.number == 0;
}

bool IsWriteJob(unsigned job) {
    return job == 2 || job == 4 || job == 9;
}

// Registers of the read's main walk that it assembles itself (identity texts and numbers,
// the limit pair, the status word that turns the walk, the outputs a set may keep): the read
// may store them otherwise than one by one.
bool AssembledRegister(uint16_t n) {
    return n == 11 || n == 137 || (n >= 160 && n <= 164) || n == 181 || n == 182 || (n >= 203 && n <= 208) ||
           (n >= 211 && n <= 213) || n == 215 || n == 216;
}

// The bank a read request was answered from.
int BankOf(const sim::RequestRecord& r) {
    return r.access <= 255 ? int(r.access) : sim::kBankCommon;
}

// The answers of the read's main walk in [from, end): per register the last answered request.
// The main walk runs from register 214 down to register 0 := 0; the short walk of the factory
// data follows under another access, and is no register of the set.
std::map<uint16_t, const LineRequest*> MainWalkAnswers(const std::vector<LineRequest>& log, size_t from) {
    std::map<uint16_t, const LineRequest*> last;
    bool main = false;
    for (size_t i = from; i < log.size(); ++i) {
        const sim::RequestRecord& r = log[i].request;
        if (r.command == 0x1000 && r.number == 214) main = true;
        if (!main) continue;
        if (IsControl(r) && r.value == 0) {
            main = false;
            continue;
        }
        // Block replies of the curves come under the plain access.
        if (r.command != 0x1000 || r.number == 0 || (r.access == kAccessPlain && r.number >= 88 && r.number <= 99))
            continue;
        if (log[i].answered && log[i].unit >= 0) last[r.number] = &log[i];
    }
    return last;
}

// The answers of the catalogue transfer after the read's walk: per parameter the last answered
// read under the full access. The catalogue's numbers are no register of the main walk.
std::map<uint16_t, const LineRequest*> CatalogueAnswers(const std::vector<LineRequest>& log, size_t from) {
    std::map<uint16_t, const LineRequest*> last;
    for (size_t i = from; i < log.size(); ++i) {
        const sim::RequestRecord& r = log[i].request;
        if (r.command != 0x1000 || r.access != kAccessFull || !oracle::CatalogueOf(r.number)) continue;
        if (log[i].answered && log[i].unit >= 0) last[r.number] = &log[i];
    }
    return last;
}

// The pages whose inputs reach the set.
QList<const QWidget*> SetPages() {
    QList<const QWidget*> pages;
    for (int tab : kPageUpdateOrder) {
        const CParDialog* page = GetPage(tab);
        if (page && page->IsWindow() && TabHoldsSetInputs(tab)) pages << page;
    }
    return pages;
}

}  // namespace

InputMarks InputMarks::Take(const QList<const QWidget*>& areas) {
    InputMarks marks;
    auto take = [&marks](QWidget* w) {
        Marks m{w, {}, -1};
        for (const QByteArray& name : w->dynamicPropertyNames()) m.properties.emplace_back(name, w->property(name));
        if (auto* edit = qobject_cast<QLineEdit*>(w)) m.modified = edit->isModified() ? 1 : 0;
        marks.m_marks.push_back(std::move(m));
    };
    for (const QWidget* area : areas) {
        if (!area) continue;
        take(const_cast<QWidget*>(area));
        for (QWidget* w : area->findChildren<QWidget*>()) take(w);
    }
    return marks;
}

void InputMarks::Restore() const {
    for (const Marks& m : m_marks) {
        if (!m.widget) continue;
        // A property the trial added goes again; the others get back their values.
        for (const QByteArray& name : m.widget->dynamicPropertyNames()) {
            const bool had = std::any_of(m.properties.begin(), m.properties.end(),
                                         [&name](const auto& p) { return p.first == name; });
            if (!had) m.widget->setProperty(name.constData(), QVariant());
        }
        for (const auto& [name, value] : m.properties)
            if (m.widget->property(name.constData()) != value) m.widget->setProperty(name.constData(), value);
        if (auto* edit = qobject_cast<QLineEdit*>(m.widget.data()); edit && m.modified >= 0)
            edit->setModified(m.modified == 1);
    }
}

namespace {

void LoadPages() {
    for (int tab : kPageUpdateOrder)
        if (CParDialog* page = GetPage(tab); page && page->IsWindow()) page->UpdatePage(1);
}

std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << v << " (0x" << std::hex << v << ")";
    return s.str();
}

}  // namespace

// ---- the window of the job that runs ----

void Session::TrackJob() {
    if (m_job.open && !JobRuns()) CloseJob();
    if (!m_job.open && JobRuns()) OpenJob();
}

void Session::OpenJob() {
    std::optional<DocumentState> before = std::move(m_job.before);
    m_job = JobWindow{};
    m_job.open = true;
    m_job.job = g_JobDispatcher.LastSteppedJob();
    m_job.from = m_line->Log().size();
    m_job.lastTick = m_clock.Now();
    m_job.before = std::move(before);
}

// At the job's first request: which job it is (a job handed over to runs its first step on
// the next tick), and for a write the value of every register of its walk, from the set as
// the pages stored it before the job started (stores are refused while it runs).
void Session::StartJobWindow() {
    m_job.started = true;
    m_job.job = g_JobDispatcher.LastSteppedJob();
    m_job.from = m_line->Log().size() - 1;
    if (m_logRequests) std::printf("  job window of job %u from request %zu\n", m_job.job, m_job.from);
    // Another job in between may show the actuator's live values on the pages (the live read of
    // a fault reset does): the command's own result can no longer be told.
    if (m_job.job != 1) m_shownPending = nullptr;
    if (!IsWriteJob(m_job.job)) return;
    // The set as the write begins, as a file image: what each register must carry is read
    // from it through the random user's own table.
    m_job.image = SetImage();
    if (m_options.mutation == inv::kWriteSent) {
        // The set changes under the write: the first register of its walk whose field takes
        // another value goes out other than the set.
        const DocumentState start = DocumentState::Take();
        const WriteWalkContext c = CurrentWriteWalkContext(false);
        int deadBand = 0;
        for (uint16_t reg = WriteWalkStart(211, c), n = 0; reg != kWriteWalkEndMark && reg != 0 && n < 1000;
             reg = WriteWalkNext(reg, c, deadBand), ++n) {
            const uint32_t other = WriteWalkValue(reg) ^ 1u;
            if (StoreWalkRegister(reg, other) && WriteWalkValue(reg) == other) return;
            start.Restore();
        }
        return;
    }
}

void Session::CloseJob() {
    m_job.open = false;
}

void Session::OnJobRequest(const LineRequest& r) {
    if (!m_job.open) OpenJob();
    if (!m_job.started) StartJobWindow();
    if (r.request.handshake) m_stepInFlight = false;
    ApplyJobMutationAtRequest(r);
    ApplyWholeMutationAtRequest(r);
    if (!IsWriteJob(m_job.job)) return;
    if (m_job.retake) {
        // "Ja" to an actuator of older firmware takes its firmware into the set, which moves values.
        m_job.retake = false;
        m_job.image = SetImage();
    }
    // The walk's registers: pass 1 opens with register 0 := 211 and its first register (100, 108
    // or 109) and ends with register 0 := 0; pass 2 writes the two fieldbus addresses after it.
    // Other steps of the job write registers under the full access as well, from their own sources.
    const sim::RequestRecord& q = r.request;
    if (q.command != 0x2000) return;
    using Pass = JobWindow::Pass;
    // The catalogue transfer after the walk writes each parameter under the full access.
    const oracle::CatalogueEntry* entry = oracle::CatalogueOf(q.number);
    if (m_job.pass == Pass::None && q.number != 0 && q.access == kAccessFull && entry && entry->written) {
        CheckSentValue(q, entry->field);
        return;
    }
    if (q.number == 0) {
        if (q.value == kAccessFull && m_job.pass != Pass::First)
            m_job.pass = Pass::Armed;
        else if (m_job.pass == Pass::First)
            m_job.pass = q.value == 0 ? Pass::Second : Pass::None;
        return;
    }
    if (m_job.pass == Pass::Armed)
        m_job.pass = q.number == 100 || q.number == 108 || q.number == 109 ? Pass::First : Pass::None;
    const bool pass1 = m_job.pass == Pass::First && q.number < kWriteWalkEndMark;
    const bool pass2 = m_job.pass == Pass::Second && (q.number == 60 || q.number == 61);
    if (m_job.pass == Pass::Second && !pass2) m_job.pass = Pass::None;
    if (!pass1 && !pass2) return;
    const oracle::Field* field = oracle::WalkField(q.number);
    if (!field || !(field->dir & oracle::kWrite)) {
        // The walk's table has no row for it: it goes out as 0.
        Checked(inv::kWriteSent);
        if (q.value != 0 && m_failedOnce.insert(inv::kWriteSent).second)
            Fail(inv::kWriteSent, "job " + std::to_string(m_job.job) + " sent W" + std::to_string(q.number) + "=" +
                                      Hex(q.value) + ", a register the walk has no field for");
        return;
    }
    CheckSentValue(q, *field);
}

// A register the write sends carries what the set gave its field when the write began.
void Session::CheckSentValue(const sim::RequestRecord& q, const oracle::Field& field) {
    const std::optional<uint32_t> want = oracle::WriteValueOf(m_job.image, field);
    if (!want) return;
    Checked(inv::kWriteSent);
    if (!oracle::SentMatches(field, q.value, *want) && m_failedOnce.insert(inv::kWriteSent).second)
        Fail(inv::kWriteSent, "job " + std::to_string(m_job.job) + " sent W" + std::to_string(q.number) + "=" +
                                  Hex(q.value) + ", the set held " + Hex(*want) + " (file offset " +
                                  std::to_string(field.offset) + ") when the write began");
}

void Session::OnJobEnded(const JobOutcome& outcome) {
    ApplyJobMutationAtEnd(outcome);
    if (outcome.job != 1) m_shownPending = nullptr;
    if (outcome.job == 1 && outcome.result == kJobDone) {
        CheckReadExact();
        // What the user typed during the read goes back into its inputs after the load.
        if (!m_job.typed) m_shownPending = "the read";
    } else if (outcome.job == 1 && m_newRead && !m_job.typed) {
        // The read gives back the new set "Neu" made; what was typed into the set before "Neu"
        // is none of it.
        m_shownPending = kShownAfterNewRead;
        m_newReadUndone = m_options.mutation == kMutationNewReadKeepsTyped;
    }
    if (outcome.job == 1) m_newRead = false;
    CloseJob();
}

// A read that ends done holds in the set what the actuator that answered holds in each
// register its main walk and its catalogue took, by the random user's own table.
void Session::CheckReadExact() {
    // A cable moved between two opens of the link gives a set of two actuators, which no
    // program can tell (see read-marker): there is no one actuator to compare with.
    const std::vector<LineRequest>& log = m_line->Log();
    const std::map<uint16_t, const LineRequest*> answers = MainWalkAnswers(log, m_job.from);
    std::set<int> units;
    for (size_t i = m_job.from; i < log.size(); ++i)
        if (log[i].answered && log[i].unit >= 0) units.insert(log[i].unit);
    if (units.size() > 1) return;
    Checked(inv::kReadExact);
    const QByteArray image = SetImage();
    const int64_t fw = oracle::FirmwareOf(image);
    const auto held = [&](const LineRequest* req) {
        return m_line->Unit(req->unit).GetRegister(BankOf(req->request), req->request.number);
    };
    // The limits 181 and 182 are taken only when both are at least 50, else the set marks them
    // unset and gives both as 0.
    bool limitsUnset = false;
    for (const uint16_t reg : {181, 182})
        if (answers.count(reg) && held(answers.at(reg)) < 50) limitsUnset = true;
    const auto fail = [&](const LineRequest* req, uint32_t value, uint32_t set, const oracle::Field& f,
                          const char* what) {
        Fail(inv::kReadExact, "the read ended done, but " + std::string(1, char('A' + req->unit)) + " holds " +
                                  Hex(value) + " in " + what + " " + std::to_string(f.reg) + " and the set gives " +
                                  Hex(set) + " (file offset " + std::to_string(f.offset) + ")");
    };
    for (const auto& [reg, req] : answers) {
        const oracle::Field* f = oracle::WalkField(reg);
        if (!f || !(f->dir & oracle::kRead)) continue;
        const uint32_t value = held(req);
        if (SpeedTakenExactly(reg, req->unit) || DirectionFixedByOrder(reg, value)) continue;
        // Held signal outputs: the read leaves the eighth output as it was.
        if (reg == 137 && OutputsHeld()) continue;
        uint32_t set = 0;
        if ((reg == 181 || reg == 182) && limitsUnset) {
            if (oracle::ValueOf(image, *f).value_or(0) == 0) continue;
            fail(req, value, *oracle::ValueOf(image, *f), *f, "register");
            return;
        }
        if (oracle::ReadMatches(image, *f, value, fw, &set)) continue;
        fail(req, value, set, *f, "register");
        return;
    }
    for (const auto& [number, req] : CatalogueAnswers(log, m_job.from)) {
        const oracle::Field& f = oracle::CatalogueOf(number)->field;
        const uint32_t value = held(req);
        uint32_t set = 0;
        if (oracle::ReadMatches(image, f, value, fw, &set)) continue;
        fail(req, value, set, f, "parameter");
        return;
    }
}

// Held signal outputs that the read does not take (register 137): the flag for them, with an
// order number whose 13th character is not 0, 1 or 3.
bool Session::OutputsHeld() {
    const char16_t c = g_ParameterSet.szOrderNumber[12];
    return g_ParameterSet.bKeepOutputSetting && c != u'0' && c != u'1' && c != u'3';
}

// The speeds: the actuator keeps each as a step code (registers 100-103, 231-240) and as an
// exact value (parameters 632-645), which the read takes after its walk. An actuator that was
// sent a set of another speed range holds a code its own range reads as another speed: the
// set then holds the exact value the actuator answered (file offsets 760-787).
bool Session::SpeedTakenExactly(uint16_t reg, int unit) {
    uint16_t exactReg = 0;
    if (reg >= 100 && reg <= 103) exactReg = uint16_t(632 + reg - 100);
    if (reg >= 231 && reg <= 240) exactReg = uint16_t(636 + reg - 231);
    if (!exactReg) return false;
    const LineRequest* exact = nullptr;
    for (size_t i = m_job.from; i < m_line->Log().size(); ++i) {
        const LineRequest& r = m_line->Log()[i];
        if (r.answered && r.unit == unit && r.request.command == 0x1000 && r.request.number == exactReg) exact = &r;
    }
    if (!exact) return false;
    const std::optional<uint32_t> set = oracle::ValueOf(SetImage(), oracle::CatalogueOf(exactReg)->field);
    return set && *set == (m_line->Unit(unit).GetRegister(BankOf(exact->request), exactReg) & 0xFFFFu);
}

// The closing direction (bit 0 of the structure code, register 108) of a part-turn actuator
// whose order number fixes it (12th character 0, 4: set; 2, 6: clear): the read decodes the
// order number it took and the decoding sets the bit, whatever the actuator keeps beside it
// (an actuator given another order number by a factory-data write keeps its structure code).
bool Session::DirectionFixedByOrder(uint16_t reg, uint32_t held) {
    if (reg != 108 || !(g_VariantFlags.bSmallPartTurn || g_VariantFlags.bPartTurnF)) return false;
    const char16_t c = g_ParameterSet.szOrderNumber[11];
    const bool fixed = c == u'0' || c == u'4' || c == u'2' || c == u'6';
    const uint32_t set = oracle::ValueOf(SetImage(), *oracle::WalkField(108)).value_or(held);
    return fixed && (held ^ set) == 1u && (set & 1u) == ((c == u'0' || c == u'4') ? 1u : 0u);
}

// A job ends within a bound of fake time on a live line. The live update and the recordings
// run until the user stops them.
void Session::CheckJobEnds() {
    if (!m_job.open) return;
    const uint32_t now = m_clock.Now();
    const bool live = !m_line->Dead() && m_line->Mode() == LineMode::Normal && g_nComPort == kRandomUserCom;
    if (live) m_job.liveMs += now - m_job.lastTick;
    m_job.lastTick = now;
    if (g_bCyclicUpdate || g_bRecordingActive) {
        m_job.liveMs = 0;
        return;
    }
    Checked(inv::kJobEnds);
    if (m_logRequests && m_job.liveMs > 20000)
        std::printf("  job %u live %u ms, %zu requests\n", m_job.job, m_job.liveMs, m_line->Log().size() - m_job.from);
    if (m_job.liveMs > kLiveJobLimitMs && m_failedOnce.insert(inv::kJobEnds).second)
        Fail(inv::kJobEnds, "job " + std::to_string(m_job.job) + " still runs after " +
                                std::to_string(m_job.liveMs / 1000) + " s on a live line (" +
                                std::to_string(m_line->Log().size() - m_job.from) + " requests)");
}

// ---- what the pages show ----

void Session::NoteShownTrigger(const Action& a) {
    static const std::set<std::string> kPageInputs = {"type", "combo", "click"};
    if (kPageInputs.count(a.kind)) {
        // The user's own input: the pages may show it rather than the set until it is stored.
        m_shownPending = nullptr;
        if (m_job.open) m_job.typed = true;
        return;
    }
    if (a.kind != "cmd" || a.args.empty() || QApplication::activeModalWidget()) return;
    const unsigned id = unsigned(std::atoi(a.args[0].c_str()));
    const bool language = id == ID_LANG_GERMAN || id == ID_LANG_ENGLISH || id == ID_LANG_CZECH ||
                          id == ID_LANG_CHINESE || id == ID_LANG_POLISH || id == ID_LANG_RUSSIAN;
    const bool file =
        id == ID_FILE_NEW || id == ID_FILE_OPEN || (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16);
    // A read that ended and is still to be checked stays the reason.
    if ((!language && !file) || m_shownPending) return;
    // Whether the command did anything is told afterwards: a cancelled file dialog, a file that
    // cannot be read or the language already chosen replace nothing, and the pages may show
    // what the user typed. Nor does a command that only stores the pages (the save question,
    // then Cancel): a store shows no value it limited until the next load.
    m_shownPending = language ? "a language command" : "a file command";
    if (id == ID_FILE_NEW && m_options.mutation == kMutationNewReadKeepsTyped)
        m_typedBeforeNew = TypedTexts(SetPages());
    m_shownBefore = ShownStamp{SetImage(), PagesImage(), GetPage(kPageUpdateOrder[0])};
}

QByteArray Session::SetImage() {
    DocumentObserver* observer = m_doc->GetObserver();
    m_doc->SetObserver(nullptr);
    plat::ArchiveWriter ar;
    m_doc->Serialize(ar);
    m_doc->SetObserver(observer);
    return ar.Data();
}

bool Session::ShownPendingReplacedSet() {
    if (m_shownPending == std::string("the read") || m_shownPending == std::string(kShownAfterNewRead)) return true;
    // Pages made anew (a language), or a set that is neither the one before nor the one the
    // pages stored. A save under another name moves the path and turns the document clean
    // without a load, and a file that holds the set as it is changes nothing the pages show.
    const ShownStamp& b = m_shownBefore;
    const QByteArray now = SetImage();
    return GetPage(kPageUpdateOrder[0]) != b.firstPage || (now != b.image && now != b.stored);
}

// The pages show the set: each input the random user knows shows its field as its own table
// decodes the set, and a store of the pages right after leaves the set as it is.
void Session::CheckShown(const char* after) {
    if (!m_frame || !m_frame->GetParView()) return;
    const QList<const QWidget*> pages = SetPages();
    const std::vector<TypedText> typed = TypedTexts(pages);
    if (after == std::string(kShownAfterNewRead)) {
        // The user typed nothing since "Neu": a text typed into the set it replaced, shown over
        // what the load of the new set showed, is that set's, not the user's.
        for (const TypedText& t : typed) {
            const QVariant loaded = t.edit ? t.edit->property(plat::kLoadedTextProperty) : QVariant();
            if (!loaded.isValid() || loaded.toString() == t.edit->text()) continue;
            // A spin box's edit is named by the spin box.
            int id = t.edit->property("ctrlId").toInt();
            if (id <= 0 && t.edit->parentWidget()) id = t.edit->parentWidget()->property("ctrlId").toInt();
            Fail(inv::kShown, std::string("after ") + after + " input " + std::to_string(id) + " shows \"" +
                                  t.text.toStdString() +
                                  "\", typed before \"Neu\", where the load of the new set showed \"" +
                                  loaded.toString().toStdString() + "\"");
            return;
        }
    } else if (!typed.empty() || HoldsAnyUserInput(pages)) {
        // A text the user typed that no load has replaced since (garbage the store refused, a
        // file that could not be opened after all) is the user's to see; so is an item picked or
        // a box ticked that no store has taken yet (during a job, whose end gave back the set).
        return;
    }
    Checked(inv::kShown);
    const QByteArray image = SetImage();
    int compared = 0;
    for (const oracle::ShownField& f : oracle::ShownFields()) {
        const CParDialog* page = GetPage(f.tab);
        if (!page || !page->IsWindow()) continue;
        QWidget* w = page->GetDlgItem(f.control);
        QString shown;
        int count = 0;
        const char* kind = "no input";
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            shown = QStringLiteral("e:") + edit->text();
            kind = "edit";
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            shown = QStringLiteral("c:%1").arg(combo->currentIndex());
            count = combo->count();
            kind = "list";
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            shown = QString::fromLatin1(button->isChecked() ? "b:1" : "b:0");
            kind = "check box";
        }
        if (std::strcmp(kind, oracle::InputKindOf(f.shows)) != 0) {
            // The random user's own table is wrong: it reads the input as another kind.
            Fail(inv::kShown, std::string("the random user's table reads input ") + std::to_string(f.control) +
                                  " of tab " + std::to_string(f.tab) + " as " + oracle::InputKindOf(f.shows) +
                                  ", the page has " + kind + " there");
            return;
        }
        const std::optional<QString> want = oracle::ExpectedShown(image, f, count);
        if (want) ++compared;
        if (!want || *want == oracle::FileKeeps(f, shown)) continue;
        Fail(inv::kShown, std::string("after ") + after + " input " + std::to_string(f.control) + " of tab " +
                              std::to_string(f.tab) + " shows \"" + shown.toStdString() + "\" where the set gives \"" +
                              want->toStdString() + "\" (file offset " + std::to_string(f.offset) + ")");
        return;
    }
    if (m_logRequests) std::printf("  shown: %d inputs compared after %s\n", compared, after);
    // What the pages show, stored at once, is the set, but for what the clock writes.
    const QByteArray stored = PagesImage();
    const int size = int(std::min(stored.size(), image.size()));
    for (int i = 0; i < size; ++i) {
        if (oracle::IsClockByte(i, size) || stored[i] == image[i]) continue;
        Fail(inv::kShown, std::string("after ") + after + " a store of the pages changes the set at file offset " +
                              std::to_string(i) + " from " + std::to_string(uint8_t(image[i])) + " to " +
                              std::to_string(uint8_t(stored[i])));
        return;
    }
}

// ---- the save question, judged on a copy ----

QByteArray Session::PagesImage() {
    // The program's own store (refused while a job runs, nothing while a set is kept as its file
    // gave it), then the image, then everything back: the close stores the pages itself.
    // The trial is the check's alone: the range messages it meets are not the user's to
    // answer, and what the user typed stays in its inputs for the close's own store (which
    // shows those messages itself).
    const std::vector<TypedText> typed = TypedTexts(SetPages());
    const InputMarks marks = InputMarks::Take(SetPages());
    m_probing = true;
    const DocumentState state = DocumentState::Take();
    if (CParView* view = m_frame->GetParView()) view->OnUpdate(nullptr, 0);
    DocumentObserver* observer = m_doc->GetObserver();
    m_doc->SetObserver(nullptr);
    plat::ArchiveWriter ar;
    m_doc->Serialize(ar);
    m_doc->SetObserver(observer);
    state.Restore();
    // A page that writes back only what differs from its last load or store ("Sonstiges")
    // now remembers the stored set: the close's own store would find nothing changed and
    // write nothing, and a close without its question would look like the program's fault.
    // A second store on the set given back, given back in turn, leaves such a page
    // remembering the set as it is, and the inputs it shows still differ from it.
    if (CParView* view = m_frame->GetParView()) {
        view->OnUpdate(nullptr, 0);
        state.Restore();
    }
    m_probing = false;
    RestoreTypedTexts(typed);
    marks.Restore();
    return ar.Data();
}

void Session::NoteCleanReference() {
    if (!m_doc || m_doc->IsModified() || JobRuns()) return;
    if (m_cleanImageValid && !m_wasModified) return;
    m_cleanImage = SetImage();
    m_cleanImageValid = true;
}

void Session::BeforeAction(const Action& a) {
    NoteInputsBeforeAction(a);
    if (m_newSetFollows && m_doc && m_doc->GetPathName().isEmpty()) {
        // Nothing has changed the new set since "Neu" made it: it is what a close of the
        // document compares with. With the choice that reads the actuator, the read has reset
        // the set already: the new one is not known here.
        m_cleanImageValid = !JobRuns();
        if (m_cleanImageValid) m_cleanImage = SetImage();
    }
    m_newSetFollows = false;
    // The marker of the set as the user has it before a command that may start a read: a read
    // resets the set before its first tick, and a read that fails gives back the set from here.
    if (!JobRuns()) m_markerBeforeCommand = g_ParameterSet.byValidMarker;
    NoteShownTrigger(a);
    if (a.kind != "close" || QApplication::activeModalWidget()) return;
    m_expectAtClose = TakeSaveExpectation();
    if (m_options.mutation == kMutationCloseLosesInput) {
        // The close loads the pages before it stores them: what was typed and not yet stored is lost.
        if (CParView* view = m_frame->GetParView()) view->OnUpdate(nullptr, 1);
    }
}

// ---- mutations of the whole-job checks ----

void Session::ApplyJobMutationAtStep() {
    if (m_newReadUndone && !JobRuns()) {
        // The read "Neu" started did not end done, and what was typed into the set "Neu"
        // replaced goes back into its inputs, over the new set, as typed.
        m_newReadUndone = false;
        RestoreTypedTexts(m_typedBeforeNew);
        m_typedBeforeNew.clear();
    }
    if (m_unloadPages && !JobRuns() && m_job.before) {
        // The pages are not loaded after the read: they show the set from before it.
        m_unloadPages = false;
        const DocumentState now = DocumentState::Take();
        m_job.before->Restore();
        LoadPages();
        // As the view's load leaves them: the pages and the set they show agree.
        NoteSetShown(SetPages());
        now.Restore();
        if (m_options.mutation == kMutationShownOneField) {
            // Only one input shows its field wrong: the first customer parameter of "Sonstiges".
            now.Restore();
            LoadPages();
            NoteSetShown(SetPages());
            const CParDialog* page = GetPage(kTabSonstiges);
            if (auto* edit = page && page->IsWindow() ? page->GetDlgItemAs<QLineEdit>(1510) : nullptr) {
                // As a load shows it: the text is the page's own, not typed.
                edit->setText(QString::number(edit->text().toInt() + 1));
                edit->setProperty(plat::kLoadedTextProperty, edit->text());
                edit->setProperty(kSetShownTextProperty, edit->text());
                edit->setModified(false);
            }
        }
    }
}

void Session::ApplyJobMutationAtRequest(const LineRequest& r) {
    if (m_options.mutation != inv::kJobEnds || !IsWriteJob(m_job.job)) return;
    // The write's walk starts over where its second pass should begin.
    const sim::RequestRecord& q = r.request;
    if (q.command == 0x2000 && q.number == 60 && m_doc->m_WriteWalk.bSecondPass) {
        m_doc->m_WriteWalk.bSecondPass = 0;
        g_nTransferBlock = WriteWalkStart(211, CurrentWriteWalkContext(false));
    }
}

void Session::ApplyJobMutationAtEnd(const JobOutcome& outcome) {
    if (outcome.job != 1 || outcome.result != kJobDone || !m_job.before) return;
    if (m_options.mutation == inv::kShown || m_options.mutation == kMutationShownOneField) m_unloadPages = true;
    if (m_options.mutation == kMutationReadFactor) {
        // The read scales the closing end position (register 106) by 1000 instead of 100.
        const auto answers = MainWalkAnswers(m_line->Log(), m_job.from);
        if (const auto it = answers.find(106); it != answers.end())
            g_ParameterSet.byEndPositionClose =
                uint8_t(m_line->Unit(it->second->unit).GetRegister(BankOf(it->second->request), 106) / 1000);
        return;
    }
    if (m_options.mutation != inv::kReadExact) return;
    // The read does not take one register: its field keeps the value from before the read.
    for (const auto& [reg, req] : MainWalkAnswers(m_line->Log(), m_job.from)) {
        if (AssembledRegister(reg)) continue;
        const DocumentState now = DocumentState::Take();
        m_job.before->Restore();
        const uint32_t old = WriteWalkValue(reg);
        now.Restore();
        const ParameterSet read = g_ParameterSet;
        const uint32_t held = m_line->Unit(req->unit).GetRegister(BankOf(req->request), reg);
        if (!StoreStatusRegister(reg, old) && StoreWalkRegister(reg, old) &&
            std::memcmp(&read, &g_ParameterSet, sizeof(ParameterSet)) != 0 && WriteWalkValue(reg) != held)
            return;
        now.Restore();
    }
}

}  // namespace randomuser
