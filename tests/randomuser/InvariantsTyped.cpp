// typed-kept: what the user typed into the pages and the page did not refuse stays until the set
// is replaced; what lets the typed inputs go, the trial that tells a value the page does not
// take from a lost one or from one dropped without a word, and the mutations that break the
// check on purpose.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PageInputs.h"
#include "app/ParView.h"
#include "model/DocumentState.h"
#include "model/ParameterSet.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/ControlText.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "platform/UserInput.h"
#include "randomuser/Session.h"

namespace invariants_typed {

constexpr unsigned kBoxNoConnection = 32808;
constexpr unsigned kBoxCancelQuestion = 10013;
constexpr unsigned kBoxAskToSave = 19101;
constexpr unsigned kBoxOlderFirmware = 10038;
constexpr unsigned kBoxTrennenRefused = 60512;
// The questions of the three resets of "Service" (motor temperature, electronics temperature,
// switching rate): "Ja" starts the reset's job; they say nothing about a page input.
constexpr unsigned kBoxResetMotorTemp = 10580;
constexpr unsigned kBoxResetElecTemp = 10581;
constexpr unsigned kBoxResetSwitching = 10582;
// The dead band limits of "Sonstiges" and their range in percent.
constexpr int kDeadBandMin = 1118;
constexpr int kDeadBandMax = 1122;
constexpr double kDeadBandLow = 0.2;
constexpr double kDeadBandHigh = 5.0;

QString InputText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text();
    return randomuser::ChoiceShown(w);
}

// Puts back what an input showed, without its handlers: a text, a list's item by its text, a
// box's state.
void SetInputText(QWidget* w, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        const QSignalBlocker block(button);
        button->setChecked(text == QLatin1String("1"));
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) edit = w->findChild<QLineEdit*>();
    if (edit) edit->setText(text);
}

// The lists and boxes of a page that hold the user's pick or tick, with what they show and their
// marks: a trial's store takes them and its load shows the set there, and they go back after it.
struct HeldChoice {
    QPointer<QWidget> control;
    QString shown;
    std::vector<std::pair<QByteArray, QVariant>> properties;
};

std::vector<HeldChoice> HeldChoices(QWidget* page) {
    std::vector<HeldChoice> held;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!plat::HoldsUserInput(w) || randomuser::ChoiceShown(w).isNull()) continue;
        HeldChoice h{w, randomuser::ChoiceShown(w), {}};
        for (const QByteArray& name : w->dynamicPropertyNames()) h.properties.emplace_back(name, w->property(name));
        held.push_back(std::move(h));
    }
    return held;
}

void RestoreHeldChoices(const std::vector<HeldChoice>& held) {
    for (const HeldChoice& h : held) {
        if (!h.control) continue;
        if (randomuser::ChoiceShown(h.control) != h.shown) SetInputText(h.control, h.shown);
        for (const auto& [name, value] : h.properties) h.control->setProperty(name.constData(), value);
    }
}

// A pick or a tick made as the user makes it: the item taken from the opened list, the box
// clicked.
void MakeChoice(QWidget* w, const QString& value) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = combo->findText(value);
        if (index >= 0) randomuser::PickFromOpenList(combo, index);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->isChecked() != (value == QLatin1String("1"))) button->click();
    }
}

bool SameInput(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double va = a.toDouble(&okA), vb = b.toDouble(&okB);
    return a == b || (okA && okB && va == vb);
}

// Boxes about the link and the jobs, which say nothing about a page input.
bool BoxOfTheLinkOrAJob(unsigned id) {
    static const std::set<unsigned> kIds = {kBoxNoConnection,  kBoxCancelQuestion, kBoxAskToSave,
                                            kBoxOlderFirmware, kBoxTrennenRefused, kBoxResetMotorTemp,
                                            kBoxResetElecTemp, kBoxResetSwitching};
    return kIds.count(id) != 0;
}

bool IsResetQuestion(unsigned id) {
    return id == kBoxResetMotorTemp || id == kBoxResetElecTemp || id == kBoxResetSwitching;
}

QLineEdit* EditOf(QWidget* page, int id) {
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (e->property("ctrlId").toInt() == id) return e;
    return nullptr;
}

// Two file images of the set differ in a parameter, not only in what the clock writes.
bool SetsDiffer(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return true;
    for (int i = 0; i < a.size(); ++i)
        if (!randomuser::oracle::IsClockByte(i, int(a.size())) && a[i] != b[i]) return true;
    return false;
}

}  // namespace invariants_typed

namespace randomuser {

QString ChoiceShown(const QWidget* w) {
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable())
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// The text of every input of the pages that hold typed inputs, and of the page the action types
// into, before each action.
void Session::NoteInputsBeforeAction(const Action& a) {
    m_inputsBeforeAction.clear();
    std::vector<int> tabs;
    for (const TypedInput& t : m_typed) tabs.push_back(t.tab);
    if (a.kind == "type" && !a.args.empty()) tabs.push_back(std::atoi(a.args[0].c_str()));
    for (int tab : tabs) {
        CParDialog* page = GetPage(tab);
        if (!page || m_inputsBeforeAction.count(tab)) continue;
        std::map<int, QString>& texts = m_inputsBeforeAction[tab];
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            if (const int id = e->property("ctrlId").toInt(); id > 0) texts[id] = e->text();
    }
}

// Whether the page takes `text` in `w`: put into the input, the pages stored into a copy of the
// set and `page` shown from it, on a trial like the save check's. A field may take a small
// number only within its limits, which its store clamps without a word. The set, the pages and
// what the user typed are as before afterwards, the input shows what it showed.
bool Session::TypedValueTaken(CParDialog* page, QWidget* w, const QString& text,
                              const std::map<int, QString>* inputsBefore, bool* told) {
    CParView* view = m_frame ? m_frame->GetParView() : nullptr;
    if (!view || JobRuns()) return false;
    const QString before = invariants_typed::InputText(w);
    // The page's other inputs as they were, and as the user had typed them, for afterwards.
    struct Shown {
        QPointer<QLineEdit> edit;
        QString text;
        bool modified;
    };
    std::vector<Shown> shownBefore;
    if (inputsBefore)
        for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
            const int id = e->property("ctrlId").toInt();
            const auto was = inputsBefore->find(id);
            if (id <= 0 || w == e || w->isAncestorOf(e) || was == inputsBefore->end() || was->second == e->text())
                continue;
            shownBefore.push_back({e, e->text(), e->isModified()});
        }
    QList<const QWidget*> pages;
    for (int tab : kPageUpdateOrder)
        if (const CParDialog* p = GetPage(tab); p && p->IsWindow() && TabHoldsSetInputs(tab)) pages << p;
    const std::vector<TypedText> typed = TypedTexts(pages);
    const std::vector<invariants_typed::HeldChoice> held = invariants_typed::HeldChoices(page);
    // The page tried is loaded from the set again afterwards, and what the user typed goes back
    // into its inputs as typed; the other pages are only stored, and get back their marks.
    QList<const QWidget*> others = pages;
    others.removeAll(page);
    const InputMarks marks = InputMarks::Take(others);
    m_probing = true;
    const int boxesBefore = m_probeBoxes;
    const DocumentState state = DocumentState::Take();
    // Typed as the user types it, and left with Tab. The focus goes into the input first: the
    // control that had it runs its leave handler (the tag field's stores and loads the pages).
    w->setFocus(Qt::OtherFocusReason);
    // Then the other inputs show what they showed before the action, as typed.
    for (const Shown& s : shownBefore) {
        if (!s.edit) continue;
        s.edit->setText(inputsBefore->at(s.edit->property("ctrlId").toInt()));
        s.edit->setModified(true);
    }
    if (!invariants_typed::InputText(w).isNull() && !qobject_cast<QLineEdit*>(w) &&
        !qobject_cast<QAbstractSpinBox*>(w)) {
        // A list's item or a box's state, made as the user made it.
        invariants_typed::MakeChoice(w, text);
    } else {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) edit = w->findChild<QLineEdit*>();
        if (edit) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
        ApplyDeadBandMutation(w);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    view->OnUpdate(nullptr, 0);
    page->UpdatePage(1);
    const QString shown = invariants_typed::InputText(w);
    if (told) *told = m_probeBoxes != boxesBefore;
    state.Restore();
    // As on the save check's trial: a page that remembers its last store is given the set back.
    view->OnUpdate(nullptr, 0);
    state.Restore();
    page->UpdatePage(1);
    // As the view's load leaves it: the page and the set agree, but for what goes back below.
    NoteSetShown({page});
    m_probing = false;
    RestoreTypedTexts(typed);
    invariants_typed::RestoreHeldChoices(held);
    if (invariants_typed::InputText(w) != before) invariants_typed::SetInputText(w, before);
    for (const Shown& s : shownBefore)
        if (s.edit && s.edit->text() != s.text) {
            s.edit->setText(s.text);
            s.edit->setModified(s.modified);
        }
    marks.Restore();
    if (m_logRequests)
        std::printf("  typed \"%s\"%s: a store and load show \"%s\"\n", qPrintable(text),
                    inputsBefore ? " beside the page's inputs before the action" : "", qPrintable(shown));
    return invariants_typed::SameInput(shown, text);
}

void Session::NoteTypedInput(const Action& a, int boxesBefore) {
    if (!m_options.checkTypedInputs || a.args.size() < 2) return;
    // The user typed over the input: what was typed there before is gone by the user's hand.
    const int typedTab = std::atoi(a.args[0].c_str()), typedControl = std::atoi(a.args[1].c_str());
    ForgetTypedInput(typedTab, typedControl);
    if (m_boxes != boxesBefore || a.args.size() < 3) return;  // refused: nothing to keep
    // Garbage, fractions and numbers beyond a field's limits are the page's to refuse or clamp
    // (a clamp may show only at the next load); a small whole number that every numeric field
    // takes must stay.
    static const std::set<std::string> kPlain = {"0", "1", "7", "50"};
    if (!kPlain.count(a.args[2])) return;
    CParDialog* page = GetPage(std::atoi(a.args[0].c_str()));
    const int id = std::atoi(a.args[1].c_str());
    if (!page) return;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->property("ctrlId").toInt() != id) continue;
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            text = spin->text();
        else
            return;
        // The input shows at once, without a word, what it showed before: the typed number is
        // judged at the next check (a clamp to the field's limits, or a value dropped).
        if (invariants_typed::SameInput(text, m_textBeforeTyping) &&
            !invariants_typed::SameInput(QString::fromStdString(a.args[2]), m_textBeforeTyping))
            text = QString::fromStdString(a.args[2]);
        for (auto it = m_typed.begin(); it != m_typed.end();)
            it = it->tab == std::atoi(a.args[0].c_str()) && it->control == id ? m_typed.erase(it) : it + 1;
        m_typed.push_back(
            TypedInput{std::atoi(a.args[0].c_str()), id, text, m_textBeforeTyping, a.Text(), m_readsUndone});
        return;
    }
}

// A list item picked or a box ticked on a page is kept as typed text is: it must stay shown
// until a store takes it or refuses it with a message, or the set is replaced. The record is
// the harness's own: the item the user's action took, the state the click gave the box.
void Session::NoteChoiceInput(const Action& a, QWidget* w, const QString& made, const QString& before,
                              int boxesBefore) {
    if (!m_options.checkTypedInputs || a.args.size() < 2) return;
    const int tab = std::atoi(a.args[0].c_str()), id = std::atoi(a.args[1].c_str());
    if (!TabHoldsSetInputs(tab)) return;
    // The user's hand changed this input again; a radio button clicked turns off the others of
    // its group, also by the user's hand.
    ForgetTypedInput(tab, id);
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->autoExclusive()) {
        CParDialog* page = GetPage(tab);
        m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                     [&](const TypedInput& t) {
                                         if (t.tab != tab || t.kind != TypedInput::Kind::Tick || !page) return false;
                                         for (auto* b : page->findChildren<QAbstractButton*>())
                                             if (b->property("ctrlId").toInt() == t.control)
                                                 return b->autoExclusive() && b->parentWidget() == w->parentWidget();
                                         return false;
                                     }),
                      m_typed.end());
    }
    if (m_boxes != boxesBefore) return;  // a message came: the program answered the choice
    // While a job owns the set, a choice its handler would write into the set at once is held:
    // the control shows what it showed, and the user chooses again after the job.
    if (JobRuns() && invariants_typed::InputText(w) == before) return;
    const bool pick = qobject_cast<QComboBox*>(w) != nullptr;
    ++(pick ? m_result.inputs.picksKept : m_result.inputs.ticksKept);
    TypedInput t{tab, id, made, before, a.Text(), m_readsUndone};
    t.kind = pick ? TypedInput::Kind::Pick : TypedInput::Kind::Tick;
    t.setAfter = SetImage();
    t.takenBySet = invariants_typed::SetsDiffer(m_setBeforeChoice, t.setAfter);
    m_typed.push_back(t);
}

void Session::ForgetTypedInput(int tab, int control) {
    m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                 [&](const TypedInput& t) { return t.tab == tab && t.control == control; }),
                  m_typed.end());
    m_garbage.erase(std::remove_if(m_garbage.begin(), m_garbage.end(),
                                   [&](const GarbageInput& g) { return g.tab == tab && g.control == control; }),
                    m_garbage.end());
}

void Session::NoteGarbageInput(const Action& a, QWidget* w) {
    if (a.args.size() < 3 || !w) return;
    const QString text = QString::fromStdString(a.args[2]);
    bool number = false;
    text.toDouble(&number);
    if (number || text.isEmpty() || text == QLatin1String("_")) return;
    if (invariants_typed::InputText(w) != text) return;  // refused at once
    m_garbage.push_back(GarbageInput{std::atoi(a.args[0].c_str()), std::atoi(a.args[1].c_str()), text});
}

// What lets typed inputs go: a new set, an open, a recent file, the program started anew (a
// close ends it, or is refused and leaves the inputs). A read or write that ends done lets
// them go at its end (NoteJobEnd); everything else keeps them: spins, choices, clicks, other
// dialogs, Cancel and a read it stopped, the world's events.
bool Session::ReplacesTypedInputs(const Action& a) {
    if (a.kind == "start") return true;
    if (a.kind != "cmd" || a.args.empty()) return false;
    const unsigned id = unsigned(std::atoi(a.args[0].c_str()));
    return id == ID_FILE_NEW || id == ID_FILE_OPEN || (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16);
}

void Session::ForgetTypedEditedBy(const Action& a) {
    if (a.kind != "cmd" || a.args.empty()) return;
    const unsigned id = unsigned(std::atoi(a.args[0].c_str()));
    if (id != ID_EDIT_CUT && id != ID_EDIT_PASTE && id != ID_EDIT_UNDO) return;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                 [&](const TypedInput& t) {
                                     CParDialog* page = GetPage(t.tab);
                                     if (!page) return false;
                                     for (QWidget* w : page->findChildren<QWidget*>())
                                         if (w->property("ctrlId").toInt() == t.control)
                                             return w == focus || w->isAncestorOf(focus);
                                     return false;
                                 }),
                  m_typed.end());
}

// The mutation of typed-kept: before a spin or a choice elsewhere on the pages, or Cancel,
// the session puts back into a typed input what it showed before the typing.
void Session::ApplyTypedMutationAtAction() {
    ApplyStoreStopsMutation(m_current);
    if (m_options.mutation != inv::kTypedKept || m_typed.empty()) return;
    if (m_current.kind != "combo" && m_current.kind != "cancel") return;
    const auto text = std::find_if(m_typed.begin(), m_typed.end(),
                                   [](const TypedInput& t) { return t.kind == TypedInput::Kind::Text; });
    if (text == m_typed.end()) return;
    const TypedInput& t = *text;
    CParDialog* page = GetPage(t.tab);
    if (!page) return;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->property("ctrlId").toInt() != t.control) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(t.before);
        return;
    }
}

void Session::CheckTypedInputs() {
    // A box since that is no job's or the link's (a refusal at a store, say) may well be about
    // the input: it goes.
    // It is not let go at once: a store refuses one input with its message and goes on with
    // the others, which it must take. A record lost after such a box is let go only when the
    // page would not take it (below).
    int boxes = 0;
    for (const auto& [id, n] : m_userBoxes)
        if (!invariants_typed::BoxOfTheLinkOrAJob(id)) boxes += n;
    if (boxes != m_boxesAtTypedCheck)
        for (TypedInput& t : m_typed) t.toldSince = true;
    m_boxesAtTypedCheck = boxes;
    // A job that runs may show its own values (a read shows the set it fills); it ends done,
    // and the set is replaced, or ends otherwise and gives back the set and the inputs.
    if (JobRuns()) return;
    std::vector<int> clamped;
    QByteArray setNow;
    for (TypedInput& t : m_typed) {
        Checked(inv::kTypedKept);
        CParDialog* page = GetPage(t.tab);
        if (!page) continue;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->property("ctrlId").toInt() != t.control) continue;
            const QString now = invariants_typed::InputText(w);
            // A pick or tick a store has taken: the set holds it now, and what changes the set
            // from here on (another choice of the user's, a live read of the actuator) is the
            // page's to show.
            if (t.kind != TypedInput::Kind::Text && !t.takenBySet && now == t.text && !plat::HoldsUserInput(w)) {
                if (setNow.isNull()) setNow = SetImage();
                t.takenBySet = true;
                t.setAfter = setNow;
            }
            if (m_logRequests)
                std::printf("  typed-kept after action %zu: \"%s\" shows \"%s\" (made \"%s\", before \"%s\")\n",
                            m_played, t.action.c_str(), qPrintable(now), qPrintable(t.text), qPrintable(t.before));
            // Lost: the input shows again what it showed before the typing. Another number
            // is a clamp to the field's limits or its format, the page's to choose.
            bool okNow = false, okTyped = false, okBefore = false;
            const double vNow = now.toDouble(&okNow), vTyped = t.text.toDouble(&okTyped),
                         vBefore = t.before.toDouble(&okBefore);
            const bool same = now == t.text || (okNow && okTyped && vNow == vTyped);
            const bool reverted = now == t.before || (okNow && okBefore && vNow == vBefore);
            const bool typedOther = t.before != t.text && !(okBefore && okTyped && vBefore == vTyped);
            // A clamp to the field's limits that meets its value before is no loss: the page
            // does not take the typed number (tried on a copy only here, where it would break)
            // as it stands now. Tried again as it stood before the action (the other inputs as
            // they were): a page that takes the number on its own but not beside them refuses
            // it for another input's sake (a pair of limits kept in order), and that refusal is
            // told, as a range is; a box since would have let the input go above.
            const auto inputsBefore = m_inputsBeforeAction.find(t.tab);
            bool told = false;
            std::string silently;
            if (!same && reverted && typedOther && t.takenBySet &&
                invariants_typed::SetsDiffer(t.setAfter, SetImage())) {
                // Taken into the set by its own handler, and the set changed since: the page's
                // rule for another choice of the user's may have changed it there (a pulse
                // control mode allows no alternative mode). The set is the page's to show.
                clamped.push_back(t.control);
                break;
            }
            if (!same && reverted && typedOther && !m_options.ignore.count(inv::kTypedKept)) {
                if (!TypedValueTaken(page, w, t.text)) {
                    clamped.push_back(t.control);
                    break;
                }
                if (inputsBefore != m_inputsBeforeAction.end() &&
                    !TypedValueTaken(page, w, t.text, &inputsBefore->second, &told)) {
                    // Refused for another input's sake: told now, or by a box since it was
                    // made (which may have been that refusal).
                    if (told || t.toldSince) {
                        clamped.push_back(t.control);
                        break;
                    }
                    silently =
                        ", dropped without a word: the page does not take it beside its other inputs as they "
                        "stood before the action, and no message said so";
                }
            }
            if (!same && reverted && typedOther && m_failedOnce.insert(inv::kTypedKept).second)
                Fail(inv::kTypedKept,
                     std::string(t.kind == TypedInput::Kind::Pick   ? "the list item picked by \""
                                 : t.kind == TypedInput::Kind::Tick ? "the box ticked by \""
                                                                    : "the input typed by \"") +
                         t.action + "\" shows \"" + now.toStdString() + "\" instead of \"" + t.text.toStdString() +
                         "\"" + (m_readsUndone != t.readsUndone ? " after a read that did not end done" : "") +
                         silently);
            break;
        }
    }
    for (int control : clamped)
        m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                     [control](const TypedInput& t) { return t.control == control; }),
                      m_typed.end());
}

// The mutation typed-kept:reset-unstored: "Ja" to a reset's question, and the page that asked
// shows the set before the reset's job starts, as a reset that does not store the pages first
// and takes the set for a new one shows it over what was typed.
void Session::ApplyResetMutation(unsigned textId, int result) {
    if (m_options.mutation != kMutationResetUnstored || result != plat::IDYES ||
        !invariants_typed::IsResetQuestion(textId))
        return;
    if (CParDialog* page = GetPage(kTabService); page && page->IsWindow()) {
        plat::ReleaseUserInputBelow(page);
        page->UpdatePage(1);
    }
}

// The mutation typed-kept:dead-band-silent: a dead band limit of "Sonstiges" typed so that it
// crosses the other one, as shown, is about to be left; the page keeps the pair out of the set
// without a word: both limits show the set's values again, to be taken as they are. The
// program never sees the pair crossed, so a refusal it would tell does not come.
void Session::ApplyDeadBandMutation(QWidget* typedInto) {
    if (m_options.mutation != kMutationDeadBandSilent || !typedInto) return;
    CParDialog* page = GetPage(kTabSonstiges);
    const int id = typedInto->property("ctrlId").toInt();
    if (!page || !page->isAncestorOf(typedInto) ||
        (id != invariants_typed::kDeadBandMin && id != invariants_typed::kDeadBandMax))
        return;
    QLineEdit* min = invariants_typed::EditOf(page, invariants_typed::kDeadBandMin);
    QLineEdit* max = invariants_typed::EditOf(page, invariants_typed::kDeadBandMax);
    if (!min || !max) return;
    bool okMin = false, okMax = false;
    const double lo = min->text().toDouble(&okMin), hi = max->text().toDouble(&okMax);
    const auto inRange = [](double v) {
        return v >= invariants_typed::kDeadBandLow && v <= invariants_typed::kDeadBandHigh;
    };
    if (!okMin || !okMax || !inRange(lo) || !inRange(hi) || hi >= lo) return;
    min->setText(QString::asprintf("%.2f", g_ParameterSet.wPosDeadbandMin / 100.0));
    max->setText(QString::asprintf("%.2f", g_ParameterSet.wPosDeadbandMax / 100.0));
    min->setModified(true);
    max->setModified(true);
}

// The mutation typed-kept:arrow-shows-page: an arrow's handler that, after the user's step, shows
// the whole page from the set, around the rule that leaves the user's input alone: what was
// picked, ticked or typed there and not yet stored goes.
void Session::ApplyArrowMutation(CParDialog* page) {
    if (m_options.mutation != kMutationArrowShowsPage || !page || !page->IsWindow()) return;
    plat::ReleaseUserInputBelow(page);
    page->UpdatePage(1);
}

// The mutation typed-kept:store-stops: a store of the pages that stops at the first input
// holding a text that is no number. Just before an action that stores the pages (a tab or tree
// change, a command, a close), while a text the user typed that is no number stands in an
// input, what was typed, picked or ticked after that input on its page is not taken: those
// inputs show again what they showed before, unmarked, so the store keeps the set there.
void Session::ApplyStoreStopsMutation(const Action& a) {
    if (m_options.mutation != kMutationStoreStops) return;
    if (a.kind != "tab" && a.kind != "tree" && a.kind != "cmd" && a.kind != "close") return;
    if (QApplication::activeModalWidget() || JobRuns()) return;
    for (const GarbageInput& g : m_garbage) {
        CParDialog* page = GetPage(g.tab);
        if (!page) continue;
        const QList<QWidget*> controls = page->findChildren<QWidget*>();
        int at = -1;
        for (int i = 0; i < controls.size() && at < 0; ++i)
            if (controls[i]->property("ctrlId").toInt() == g.control) at = i;
        if (at < 0 || invariants_typed::InputText(controls[at]) != g.text) continue;
        for (const TypedInput& t : m_typed) {
            if (t.tab != g.tab) continue;
            for (int i = at + 1; i < controls.size(); ++i) {
                QWidget* w = controls[i];
                if (w->property("ctrlId").toInt() != t.control) continue;
                plat::ReleaseUserInput(w);
                invariants_typed::SetInputText(w, t.before);
                if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    edit->setModified(false);
                    edit->setProperty(kSetShownTextProperty, t.before);
                }
                w->setProperty(plat::kLoadedTextProperty, plat::GetControlText(w));
                break;
            }
        }
    }
}

}  // namespace randomuser
