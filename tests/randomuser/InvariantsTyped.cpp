// typed-kept: what the user typed into the pages and the page did not refuse stays until the set
// is replaced; what lets the typed inputs go, the trial that tells a value the page does not
// take from a lost one, and the mutation that breaks the check on purpose.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PageInputs.h"
#include "app/ParView.h"
#include "model/DocumentState.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "randomuser/Session.h"

namespace invariants_typed {

constexpr unsigned kBoxNoConnection = 32808;
constexpr unsigned kBoxCancelQuestion = 10013;
constexpr unsigned kBoxAskToSave = 19101;
constexpr unsigned kBoxOlderFirmware = 10038;
constexpr unsigned kBoxTrennenRefused = 60512;

QString InputText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text();
    return QString();
}

void SetInputText(QWidget* w, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) edit = w->findChild<QLineEdit*>();
    if (edit) edit->setText(text);
}

bool SameInput(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double va = a.toDouble(&okA), vb = b.toDouble(&okB);
    return a == b || (okA && okB && va == vb);
}

// Boxes about the link and the jobs, which say nothing about a page input.
bool BoxOfTheLinkOrAJob(unsigned id) {
    static const std::set<unsigned> kIds = {kBoxNoConnection, kBoxCancelQuestion, kBoxAskToSave, kBoxOlderFirmware,
                                            kBoxTrennenRefused};
    return kIds.count(id) != 0;
}

}  // namespace invariants_typed

namespace randomuser {

// The text of every input of the pages that hold typed inputs, before each action.
void Session::NoteInputsBeforeAction() {
    m_inputsBeforeAction.clear();
    for (const TypedInput& t : m_typed) {
        CParDialog* page = GetPage(t.tab);
        if (!page || m_inputsBeforeAction.count(t.tab)) continue;
        std::map<int, QString>& texts = m_inputsBeforeAction[t.tab];
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            if (const int id = e->property("ctrlId").toInt(); id > 0) texts[id] = e->text();
    }
}

// Whether the page takes `text` in `w`: put into the input, the pages stored into a copy of the
// set and `page` shown from it, on a trial like the save check's. A field may take a small
// number only within its limits, which its store clamps without a word. The set, the pages and
// what the user typed are as before afterwards, the input shows what it showed.
bool Session::TypedValueTaken(CParDialog* page, QWidget* w, const QString& text,
                              const std::map<int, QString>* inputsBefore) {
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
    // The page tried is loaded from the set again afterwards, and what the user typed goes back
    // into its inputs as typed; the other pages are only stored, and get back their marks.
    QList<const QWidget*> others = pages;
    others.removeAll(page);
    const InputMarks marks = InputMarks::Take(others);
    m_probing = true;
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
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) edit = w->findChild<QLineEdit*>();
    if (edit) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QTest::keyClick(w, Qt::Key_Tab);
    view->OnUpdate(nullptr, 0);
    page->UpdatePage(1);
    const QString shown = invariants_typed::InputText(w);
    state.Restore();
    // As on the save check's trial: a page that remembers its last store is given the set back.
    view->OnUpdate(nullptr, 0);
    state.Restore();
    page->UpdatePage(1);
    // As the view's load leaves it: the page and the set agree, but for what goes back below.
    NoteSetShown({page});
    m_probing = false;
    RestoreTypedTexts(typed);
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
    m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                 [&](const TypedInput& t) { return t.tab == typedTab && t.control == typedControl; }),
                  m_typed.end());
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
        for (auto it = m_typed.begin(); it != m_typed.end();)
            it = it->tab == std::atoi(a.args[0].c_str()) && it->control == id ? m_typed.erase(it) : it + 1;
        m_typed.push_back(
            TypedInput{std::atoi(a.args[0].c_str()), id, text, m_textBeforeTyping, a.Text(), m_readsUndone});
        return;
    }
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
    if (m_options.mutation != inv::kTypedKept || m_typed.empty()) return;
    if (m_current.kind != "combo" && m_current.kind != "cancel") return;
    const TypedInput& t = m_typed.front();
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
    int boxes = 0;
    for (const auto& [id, n] : m_userBoxes)
        if (!invariants_typed::BoxOfTheLinkOrAJob(id)) boxes += n;
    if (boxes != m_boxesAtTypedCheck) m_typed.clear();
    m_boxesAtTypedCheck = boxes;
    // A job that runs may show its own values (a read shows the set it fills); it ends done,
    // and the set is replaced, or ends otherwise and gives back the set and the inputs.
    if (JobRuns()) return;
    std::vector<int> clamped;
    for (const TypedInput& t : m_typed) {
        Checked(inv::kTypedKept);
        CParDialog* page = GetPage(t.tab);
        if (!page) continue;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->property("ctrlId").toInt() != t.control) continue;
            QString now;
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                now = edit->text();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
                now = spin->text();
            // Lost: the input shows again what it showed before the typing. Another number
            // is a clamp to the field's limits or its format, the page's to choose.
            bool okNow = false, okTyped = false, okBefore = false;
            const double vNow = now.toDouble(&okNow), vTyped = t.text.toDouble(&okTyped),
                         vBefore = t.before.toDouble(&okBefore);
            const bool same = now == t.text || (okNow && okTyped && vNow == vTyped);
            const bool reverted = now == t.before || (okNow && okBefore && vNow == vBefore);
            const bool typedOther = t.before != t.text && !(okBefore && okTyped && vBefore == vTyped);
            // A clamp to the field's limits that meets its value before is no loss: the page
            // does not take the typed number (tried on a copy only here, where it would break).
            // Tried as the page stands now, and as it stood before the action (the other inputs
            // as they were: a limit refused beside it may have kept the page from taking it).
            const auto inputsBefore = m_inputsBeforeAction.find(t.tab);
            if (!same && reverted && typedOther && !m_options.ignore.count(inv::kTypedKept) &&
                (!TypedValueTaken(page, w, t.text) || (inputsBefore != m_inputsBeforeAction.end() &&
                                                       !TypedValueTaken(page, w, t.text, &inputsBefore->second)))) {
                clamped.push_back(t.control);
                break;
            }
            if (!same && reverted && typedOther && m_failedOnce.insert(inv::kTypedKept).second)
                Fail(inv::kTypedKept,
                     "the input typed by \"" + t.action + "\" shows \"" + now.toStdString() + "\" instead of \"" +
                         t.text.toStdString() + "\"" +
                         (m_readsUndone != t.readsUndone ? " after a read that did not end done" : ""));
            break;
        }
    }
    for (int control : clamped)
        m_typed.erase(std::remove_if(m_typed.begin(), m_typed.end(),
                                     [control](const TypedInput& t) { return t.control == control; }),
                      m_typed.end());
}

}  // namespace randomuser
