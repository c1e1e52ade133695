// What the random user and the world can do, chosen from what the window offers at the moment
// (enabled commands of menus, toolbar and accelerators; the controls of the visible page or of
// the topmost modal dialog), and carried out as the user would: commands through the router
// with its enable rules, clicks on buttons, keys into inputs, Esc and the close box.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "link/ComIO.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/ControlText.h"
#include "platform/Dialog.h"
#include "platform/MenuResource.h"
#include "platform/SpinButton.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

// Valid, out of range and garbage: letters, and a decimal comma, which no field of the C locale
// reads as a number.
const char* const kTexts[] = {"0",  "1",   "7",    "50",  "100", "250", "1000", "65535", "99999999",
                              "-1", "-30", "12.5", "abc", "x7",  "_",   "x",    "12,5"};

// A text typed that is no number (the empty input aside).
bool IsGarbageText(const std::string& text) {
    if (text.empty() || text == "_") return false;
    bool ok = false;
    QString::fromStdString(text).toDouble(&ok);
    return !ok;
}

// The arrow of an up-down control, `up` or down.
QToolButton* ArrowOf(plat::CSpinButtonCtrl* spin, bool up) {
    if (!spin) return nullptr;
    for (QToolButton* b : spin->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow)) return b;
    return nullptr;
}

void CollectMenuIds(const std::vector<plat::MenuItem>& items, std::set<unsigned>& ids) {
    for (const plat::MenuItem& item : items) {
        if (item.kind == plat::MenuItem::Command) ids.insert(item.id);
        if (item.kind == plat::MenuItem::Popup) CollectMenuIds(item.children, ids);
    }
}

// Every command the user can issue: menu 128, the language menu, toolbar and accelerators.
// Leaving the program is the close action of its own.
const std::vector<unsigned>& UserCommands() {
    static const std::vector<unsigned> ids = [] {
        std::set<unsigned> s;
        CollectMenuIds(plat::LoadMenuResource(IDR_MAINFRAME), s);
        CollectMenuIds(plat::LoadMenuResource(ID_LANGUAGE_MENU), s);
        for (const plat::ToolbarButton& b : plat::LoadToolbarResource(IDR_MAINFRAME))
            if (b.id) s.insert(b.id);
        for (const plat::Accelerator& a : plat::LoadAcceleratorResource(IDR_MAINFRAME)) s.insert(a.id);
        s.erase(ID_APP_EXIT);
        s.erase(0);
        return std::vector<unsigned>(s.begin(), s.end());
    }();
    return ids;
}

int CtrlId(const QWidget* w) {
    return w->property("ctrlId").toInt();
}

QWidget* FindControl(QWidget* root, int id) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (CtrlId(w) == id && w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

// The page the user sees.
CParDialog* VisiblePage() {
    for (int tab = 0; tab < kPageCount; ++tab) {
        CParDialog* page = GetPage(tab);
        if (page && page->isVisible()) return page;
    }
    return nullptr;
}

// The navigation tree's items in the order they are listed, the collapsed ones too.
std::vector<QTreeWidgetItem*> TreeItems(CMainFrame* frame, QTreeWidget** tree) {
    std::vector<QTreeWidgetItem*> items;
    *tree = frame->GetInfoView() ? frame->GetInfoView()->findChild<QTreeWidget*>() : nullptr;
    if (!*tree || !(*tree)->isVisible()) return items;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        items.push_back(item);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < (*tree)->topLevelItemCount(); ++i) walk((*tree)->topLevelItem(i));
    return items;
}

QTabBar* ViewTabs(CMainFrame* frame) {
    return frame->GetParView() ? frame->GetParView()->findChild<QTabBar*>() : nullptr;
}

// Types `text` into an input as keys and leaves it with Tab, so that its kill-focus rules run;
// `beforeLeave` runs in between.
void TypeInto(QWidget* w, const std::string& text, const std::function<void()>& beforeLeave = {}) {
    const QString t = text == "_" ? QString() : QString::fromStdString(text);
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, t);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, t);
    }
    if (beforeLeave) beforeLeave();
    if (w) QTest::keyClick(w, Qt::Key_Tab);
}

void AddControlChoices(std::vector<Action>& out, QWidget* root, const std::string& prefix, const std::string& where,
                       std::mt19937_64& rng) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const int id = CtrlId(w);
        if (id <= 0 || !w->isVisible() || !w->isEnabled()) continue;
        std::vector<std::string> args;
        if (!where.empty()) args.push_back(where);
        args.push_back(std::to_string(id));
        if (qobject_cast<QAbstractButton*>(w)) {
            out.push_back(Action{prefix + "click", args, ""});
        } else if (qobject_cast<plat::CSpinButtonCtrl*>(w)) {
            // An arrow of an up-down control, clicked one to three times.
            args.push_back(rng() % 2 ? "up" : "down");
            args.push_back(std::to_string(1 + rng() % 3));
            out.push_back(Action{prefix + "arrow", args, ""});
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The next item (arrow down, as ever), the one before, a few steps of the wheel, or
            // an item of the opened list.
            const int way = int(rng() % 5);
            if (way == 1) {
                args.push_back("up");
            } else if (way == 4 && combo->count() > 1) {
                args.push_back("pick");
                args.push_back(std::to_string(rng() % uint64_t(combo->count())));
            } else if ((way == 2 || way == 3) && combo->count() > 1) {
                const int notches = 1 + int(rng() % 3);
                args.push_back("wheel");
                args.push_back(std::to_string(way == 2 ? notches : -notches));
            }
            out.push_back(Action{prefix + "combo", args, ""});
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly()) continue;
            args.push_back(kTexts[rng() % std::size(kTexts)]);
            out.push_back(Action{prefix + "type", args, ""});
        }
    }
}

}  // namespace

// A choice list worked with the mouse wheel over it, `notches` steps (positive: toward the
// end of the list). A click into the opened list is no way here: the list takes no click for
// the double-click time after it opened, wall-clock time that the fake clock does not move.
void WheelComboBox(QComboBox* combo, int notches) {
    if (!combo || notches == 0) return;
    const QPointF at = QPointF(combo->rect().center());
    const QPoint delta(0, notches > 0 ? -120 : 120);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(combo, &wheel);
    }
}

// An item of the opened choice list taken by the mouse: the list opened, the pointer moved onto
// the item (the list makes the item under it its current one), and the item taken as a click
// takes it: the list closes and the item is chosen. The click itself is not sent: the list takes
// no release for the double-click time after it opened, wall-clock time the fake clock does not
// move; Return takes the current item the same way and is not held back.
void PickFromOpenList(QComboBox* combo, int item) {
    if (!combo || item < 0 || item >= combo->count()) return;
    // The list opens to the mouse's press on it, as the user opens it (a list the page holds
    // while a job owns the set takes no press, and so does not open).
    const QPointF centre = QPointF(combo->rect().center());
    QMouseEvent opening(QEvent::MouseButtonPress, centre, combo->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(combo, &opening);
    QAbstractItemView* view = combo->view();
    if (!view || !view->isVisible()) return;
    const QModelIndex index = view->model()->index(item, combo->modelColumn(), view->rootIndex());
    view->scrollTo(index);
    // The pointer's move, delivered at once (no event loop runs meanwhile).
    const QPointF at = QPointF(view->visualRect(index).center());
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // Where the list follows no pointer (its style's choice), the item is made current as the
    // move would.
    if (view->currentIndex() != index) view->setCurrentIndex(index);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    if (view->isVisible()) combo->hidePopup();
}

int Session::Pick(int n) {
    return n <= 1 ? 0 : int(m_rng() % uint64_t(n));
}

// Answers: mostly yes, no, cancel; now and then a file dialog's other file (see ChooseFile).
// A number behind an answer is the time in ms the user takes before giving it.
std::string Session::RandomAnswers() {
    static const char kAnswers[] = "yyncn";
    static const char kFileAnswers[] = "sdrxb";
    std::string s;
    for (int i = 0, n = 1 + Pick(3); i < n; ++i) {
        s += Pick(6) == 0 ? kFileAnswers[Pick(5)] : kAnswers[Pick(5)];
        if (Pick(4) == 0) s += std::to_string(Pick(101) * 100);
    }
    return s;
}

char Session::PeekAnswer() const {
    return m_answerPos < m_current.answers.size() ? m_current.answers[m_answerPos] : 'c';
}

// The next answer of the action in progress: its script, then the cautious one. While the
// user thinks, the box stands and the job's timers fire in its loop.
char Session::NextAnswer() {
    if (m_answerPos >= m_current.answers.size()) {
        ++m_answerPos;
        return 'c';
    }
    const char answer = m_current.answers[m_answerPos++];
    uint32_t ms = 0;
    while (m_answerPos < m_current.answers.size() && std::isdigit(uchar(m_current.answers[m_answerPos])))
        ms = ms * 10 + uint32_t(m_current.answers[m_answerPos++] - '0');
    if (ms > 0) AdvanceTime(std::min<uint32_t>(ms, 10000));
    return answer;
}

bool Session::IsUserAction(const Action& a) const {
    return !IsWorldAction(a);
}

bool Session::IsWorldAction(const Action& a) {
    static const std::set<std::string> kWorld = {"time", "pull", "plug", "mode", "fault", "port"};
    return kWorld.count(a.kind) != 0;
}

void Session::AddCommandChoices(std::vector<Action>& out) {
    m_frame->UpdateCommandUI();
    for (unsigned id : UserCommands()) {
        if (!m_frame->Router().Query(id).enabled) continue;
        // The commands that run jobs come up more often than the others.
        const int weight = id == ID_READ_PARAMETERS                                ? 6
                           : id == ID_WRITE_PARAMETERS                             ? 8
                           : id == ID_EEPROM_WRITE || id == ID_TESTBENCH_READ_SAVE ? 2
                                                                                   : 1;
        for (int i = 0; i < weight; ++i) out.push_back(Action{"cmd", {std::to_string(id)}, ""});
    }
}

void Session::AddPageChoices(std::vector<Action>& out) {
    if (QTabBar* tabs = ViewTabs(m_frame.get()))
        for (int i = 0; i < tabs->count(); ++i)
            if (i != tabs->currentIndex()) out.push_back(Action{"tab", {std::to_string(i)}, ""});
    QTreeWidget* tree = nullptr;
    const size_t items = TreeItems(m_frame.get(), &tree).size();
    if (items > 0)
        for (int i = 0; i < 3; ++i) out.push_back(Action{"tree", {std::to_string(Pick(int(items)))}, ""});
    if (CParDialog* page = VisiblePage()) {
        int tab = -1;
        for (int t = 0; t < kPageCount; ++t)
            if (GetPage(t) == page) tab = t;
        AddControlChoices(out, page, "", std::to_string(tab), m_rng);
    }
}

void Session::AddModalChoices(std::vector<Action>& out, QWidget* modal) {
    out.push_back(Action{"m-esc", {}, ""});
    out.push_back(Action{"m-close", {}, ""});
    AddControlChoices(out, modal, "m-", "", m_rng);
}

// The world's faults, each now and then; a single bad reply more often while a job talks.
void Session::AddWorldChoices(std::vector<Action>& out) {
    auto add = [&](int weight, const Action& a) {
        for (int i = 0; i < weight; ++i) out.push_back(a);
    };
    if (m_line->Current() < 0) {
        add(3, Action{"plug", {"A"}, ""});
        add(1, Action{"plug", {"B"}, ""});
        add(1, Action{"plug", {"C"}, ""});
    } else {
        add(2, Action{"pull", {}, ""});
        for (const char* unit : {"A", "B", "C"})
            if (UnitOfLetter(unit) != m_line->Current())
                add(unit == std::string("C") ? 1 : 2, Action{"plug", {unit}, ""});
    }
    for (const char* mode : {"normal", "silent", "slow", "garbage"})
        if (mode != std::string(ModeName(m_line->Mode())))
            add(mode == std::string("normal") ? 3 : 1, Action{"mode", {mode}, ""});
    for (ReplyFault f : {ReplyFault::Corrupt, ReplyFault::Cut, ReplyFault::Error})
        add(JobRuns() ? 4 : 1, Action{"fault", {ReplyFaultName(f)}, ""});
}

// A world that mostly works: a dead line, another unit on the cable or the wrong port go
// back to the working one at a rate, so most actions meet a live line on the right port.
bool Session::GenerateRepair(Action& out) {
    if (Pick(100) >= 25) return false;
    std::vector<Action> repairs;
    if (m_line->Current() != 0) repairs.push_back(Action{"plug", {"A"}, ""});
    if (m_line->Mode() != LineMode::Normal) repairs.push_back(Action{"mode", {"normal"}, ""});
    // The port dialogs take the port from the settings; the user chooses COM 7 again.
    if (g_nComPort != kRandomUserCom && !JobRuns() && !QApplication::activeModalWidget())
        repairs.push_back(Action{"port", {}, ""});
    if (repairs.empty()) return false;
    out = repairs[size_t(Pick(int(repairs.size())))];
    return true;
}

Action Session::Generate() {
    QWidget* modal = QApplication::activeModalWidget();
    if (Action repair; GenerateRepair(repair)) return repair;
    const int roll = Pick(100);
    std::vector<Action> choices;
    // Mostly the user; the world now and then; time passes often, in steps of all sizes.
    if (roll < 30) {
        static const uint32_t kSteps[] = {10, 50, 200, 500, 1000, 2500, 6000, 20000};
        return Action{"time", {std::to_string(kSteps[Pick(int(std::size(kSteps)))])}, ""};
    }
    if (roll < 37) {
        AddWorldChoices(choices);
    } else if (roll < 45 && g_dlgTransfer.Exists()) {
        choices.push_back(Action{"cancel", {}, ""});
    } else if (roll == 45 && !modal) {
        // An accepted close ends the program; the user starts it again.
        choices.push_back(Action{"close", {}, ""});
    } else if (roll == 46 && !modal && !JobRuns()) {
        // The program started anew in one of its modes (its command line).
        for (const char* mode : {"normal", "service", "bench"}) choices.push_back(Action{"start", {mode}, ""});
    } else if (roll == 47 && !modal && !JobRuns()) {
        // A firmware upload now and then.
        AddUploadChoices(choices);
    } else if (roll == 48 && !modal) {
        // Bluetooth now and then: a connect, or "Trennen" (also while a job runs).
        AddBluetoothChoices(choices);
    } else if (modal) {
        AddModalChoices(choices, modal);
    } else if (roll < 75) {
        AddCommandChoices(choices);
    } else {
        AddPageChoices(choices);
    }
    if (choices.empty()) return Action{"time", {"100"}, ""};
    Action a = choices[size_t(Pick(int(choices.size())))];
    if (!IsWorldAction(a)) a.answers = RandomAnswers();
    // Mostly the user thinks better of closing when asked.
    if (a.kind == "close" && Pick(10) < 7) a.answers = "c";
    return a;
}

void Session::AdvanceTime(uint32_t ms) {
    m_timers.Advance(m_clock, ms);
}

// A mouse click on the progress window's Cancel, as the window system delivers it: a modal
// dialog that blocks the window swallows it.
void Session::ClickProgressCancel() {
    plat::CDialog* w = g_dlgTransfer.Window();
    if (!w || !w->isVisible() || !w->windowHandle()) return;
    auto* cancel = w->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
    if (!cancel || !cancel->isEnabled()) return;
    const int asked = m_cancelQuestions;
    // The windows as the click found them: the click runs the event loop, so the next steps
    // may run (and close dialogs) before it returns.
    const QWidget* owner = w->parentWidget();
    const QWidget* modal = QApplication::activeModalWidget();
    const std::string ownerTitle = owner ? owner->windowTitle().toStdString() : std::string("none");
    const std::string modalTitle = modal ? modal->windowTitle().toStdString() : std::string("none");
    // Where the screen has no room beside a dialog the progress window stands below it, no
    // longer its own: the dialog holds the user until it is closed, the click is the dialog's.
    bool belowModal = modal && modal != w;
    for (const QWidget* p = owner; p && belowModal; p = p->parentWidget())
        if (p == modal) belowModal = false;
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cancel->mapTo(w, cancel->rect().center()));
    if (m_cancelQuestions == asked && !belowModal) {
        if (m_logRequests)
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible())
                    std::printf("  window \"%s\" modal %d class %s\n", t->windowTitle().toUtf8().constData(),
                                int(t->isModal()), t->metaObject()->className());
        Fail(inv::kProgressWindow, "a click on the progress window's Cancel did not reach it (window of \"" +
                                       ownerTitle + "\", modal \"" + modalTitle + "\" at the click)");
    }
}

// A click on a button, the next item of a choice (arrow key), or typed text: `how` is "click",
// "combo" or "type".
// A click on a button, the next item of a choice (arrow key), a click on an arrow of an up-down
// control, or typed text: `how` is "click", "combo", "arrow" or "type". What the user made of a
// list or a box is noted in m_userMade (the item the list reported as activated, a box's state
// after the click), an empty text when the action made nothing.
void Session::UseControl(QWidget* w, const std::string& how, const std::string& text, const std::string& item) {
    m_userMade = QString();
    if (how == "click") {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b) return;
        const bool checkable = b->isCheckable(), wasChecked = b->isChecked();
        b->click();
        if (!checkable) return;
        ++m_result.inputs.ticks;
        // A radio button clicked is on; a check box turned over. What the handler made of it
        // afterwards is the program's.
        const bool on = qobject_cast<QRadioButton*>(w) || b->autoExclusive() ? true : !wasChecked;
        m_userMade = on ? QStringLiteral("1") : QStringLiteral("0");
    } else if (how == "combo") {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo) return;
        // The item the user's action took, as the list reports it to its handlers, named by
        // the items as they stood when it was taken (a handler may fill the list anew).
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        int taken = -1;
        const QMetaObject::Connection noted =
            QObject::connect(combo, &QComboBox::activated, &m_context, [&taken](int index) { taken = index; });
        w->setFocus(Qt::OtherFocusReason);
        if (text == "wheel")
            WheelComboBox(combo, std::atoi(item.c_str()));
        else if (text == "pick")
            PickFromOpenList(combo, std::atoi(item.c_str()));
        else
            QTest::keyClick(w, text == "up" ? Qt::Key_Up : Qt::Key_Down);
        QObject::disconnect(noted);
        if (taken < 0 || taken >= items.size()) return;
        ++m_result.inputs.picks;
        m_userMade = items[taken];
        // An item without a text still is the user's pick.
        if (m_userMade.isEmpty()) m_userMade = QStringLiteral(" ");
    } else if (how == "arrow") {
        // Each click as the mouse makes it: pressed (the step), released (no repeat).
        QPointer<plat::CSpinButtonCtrl> spin(qobject_cast<plat::CSpinButtonCtrl*>(w));
        for (int i = 0, n = std::clamp(std::atoi(item.c_str()), 1, 3); i < n; ++i) {
            QToolButton* arrow = ArrowOf(spin, text == "up");
            if (!arrow || !spin->isVisible() || !spin->isEnabled()) break;
            QWidget* buddy = spin->GetBuddy();
            const QString before = buddy ? plat::GetControlText(buddy) : QString();
            QTest::mouseClick(arrow, Qt::LeftButton);
            ++m_result.inputs.arrowSteps;
            if (spin && buddy && spin->GetBuddy() == buddy && plat::GetControlText(buddy) != before)
                ++m_result.inputs.arrowsMoved;
        }
    } else {
        if (IsGarbageText(text)) ++m_result.inputs.garbage;
        TypeInto(w, text);
    }
}

void Session::Perform(const Action& a) {
    auto arg = [&](size_t i) { return i < a.args.size() ? a.args[i] : std::string(); };
    auto num = [&](size_t i) { return std::atoi(arg(i).c_str()); };
    if (a.kind == "time") {
        AdvanceTime(uint32_t(num(0)));
    } else if (a.kind == "cmd") {
        if (!QApplication::activeModalWidget()) m_frame->Router().Execute(unsigned(num(0)));
    } else if (a.kind == "tab") {
        if (QTabBar* tabs = ViewTabs(m_frame.get()); tabs && !QApplication::activeModalWidget())
            tabs->setCurrentIndex(num(0));
    } else if (a.kind == "tree") {
        // A click on the item, its branch opened and scrolled into view as the user would.
        QTreeWidget* tree = nullptr;
        const std::vector<QTreeWidgetItem*> items = TreeItems(m_frame.get(), &tree);
        const size_t n = size_t(num(0));
        if (QApplication::activeModalWidget() || n >= items.size()) return;
        for (QTreeWidgetItem* p = items[n]->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(items[n]);
        const QRect r = tree->visualItemRect(items[n]);
        if (r.isValid()) QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    } else if (a.kind == "click" || a.kind == "combo" || a.kind == "type" || a.kind == "arrow") {
        if (QApplication::activeModalWidget()) return;
        CParDialog* page = GetPage(num(0));
        if (!page || !page->isVisible()) return;
        QWidget* w = FindControl(page, num(1));
        if (!w) return;
        const int boxes = m_boxes;
        if (a.kind == "arrow") {
            // A step changes the buddy by the user's hand: what was typed there is no longer
            // the user's last word on it.
            if (auto* spin = qobject_cast<plat::CSpinButtonCtrl*>(w); spin && spin->GetBuddy())
                ForgetTypedInput(num(0), spin->GetBuddy()->property("ctrlId").toInt());
            QPointer<CParDialog> guard(page);
            const int steps = m_result.inputs.arrowSteps;
            UseControl(w, a.kind, arg(2), arg(3));
            if (guard && m_result.inputs.arrowSteps != steps) ApplyArrowMutation(guard);
            return;
        }
        if (a.kind != "type") {
            const QString before = ChoiceShown(w);
            QPointer<QWidget> guard(w);
            m_setBeforeChoice = SetImage();
            UseControl(w, a.kind, arg(2), arg(3));
            if (guard && !m_userMade.isNull()) NoteChoiceInput(a, guard, m_userMade, before, boxes);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            m_textBeforeTyping = edit->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            m_textBeforeTyping = spin->text();
        if (IsGarbageText(arg(2))) ++m_result.inputs.garbage;
        TypeInto(w, arg(2), [this, w] { ApplyDeadBandMutation(w); });
        NoteTypedInput(a, boxes);
        NoteGarbageInput(a, w);
    } else if (a.kind == "m-esc" || a.kind == "m-close") {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (a.kind == "m-esc")
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    } else if (a.kind == "m-click" || a.kind == "m-combo" || a.kind == "m-type") {
        if (QWidget* w = FindControl(QApplication::activeModalWidget(), num(0)))
            UseControl(w, a.kind.substr(2), arg(1), arg(2));
    } else if (a.kind == "cancel") {
        ClickProgressCancel();
    } else if (a.kind == "close") {
        if (QApplication::activeModalWidget()) return;
        const int expected = ExpectSaveQuestion();
        const int asked = m_saveQuestions;
        m_frame->close();
        if (expected >= 0) CheckSaveQuestion(expected == 1, m_saveQuestions > asked);
        if (!m_frame->isVisible()) RestartProgram();
    } else if (a.kind == "pull") {
        m_line->Pull();
    } else if (a.kind == "plug") {
        m_line->PlugIn(std::max(0, UnitOfLetter(arg(0))));
    } else if (a.kind == "fault") {
        for (ReplyFault f : {ReplyFault::Corrupt, ReplyFault::Cut, ReplyFault::Error})
            if (arg(0) == ReplyFaultName(f)) m_line->ArmReplyFault(f);
    } else if (a.kind == "port") {
        // As the COM-port dialog chooses the random user's port for the run.
        if (!QApplication::activeModalWidget() && !JobRuns()) {
            g_nComPort = kRandomUserCom;
            m_frame->SetInterfaceType(4);
        }
    } else if (a.kind == "start") {
        // Not while a handler of the program is still under way beneath this action.
        if (QApplication::activeModalWidget() || JobRuns() || m_performDepth > 1) return;
        m_frame->close();
        if (!m_frame->isVisible()) RestartProgram(arg(0));
    } else if (a.kind == "upload") {
        PerformUpload(a);
    } else if (a.kind == "bt") {
        PerformBluetooth(a);
    } else if (a.kind == "mode") {
        for (LineMode m : {LineMode::Normal, LineMode::Silent, LineMode::Slow, LineMode::Garbage})
            if (arg(0) == ModeName(m)) m_line->SetMode(m);
    }
}

}  // namespace randomuser
