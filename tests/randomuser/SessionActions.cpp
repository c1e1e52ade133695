// What the random user and the world can do, chosen from what the window offers at the moment
// (enabled commands of menus, toolbar and accelerators; the controls of the visible page or of
// the topmost modal dialog), and carried out as the user would: commands through the router
// with its enable rules, clicks on buttons, keys into inputs, Esc and the close box.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <set>

#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/Dialog.h"
#include "platform/MenuResource.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

const char* const kTexts[] = {"0",        "1",  "7",   "50",   "100", "250", "1000", "65535",
                              "99999999", "-1", "-30", "12.5", "abc", "x7",  "_"};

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

// Types `text` into an input as keys and leaves it with Tab, so that its kill-focus rules run.
void TypeInto(QWidget* w, const std::string& text) {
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
        } else if (qobject_cast<QComboBox*>(w)) {
            out.push_back(Action{prefix + "combo", args, ""});
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly()) continue;
            args.push_back(kTexts[rng() % std::size(kTexts)]);
            out.push_back(Action{prefix + "type", args, ""});
        }
    }
}

}  // namespace

int Session::Pick(int n) {
    return n <= 1 ? 0 : int(m_rng() % uint64_t(n));
}

std::string Session::RandomAnswers() {
    static const char kAnswers[] = "yyncn";
    std::string s;
    for (int i = 0, n = 1 + Pick(3); i < n; ++i) s += kAnswers[Pick(5)];
    return s;
}

// The next answer of the action in progress: its script, then the cautious one.
char Session::NextAnswer() {
    if (m_answerPos < m_current.answers.size()) return m_current.answers[m_answerPos++];
    ++m_answerPos;
    return 'c';
}

bool Session::IsUserAction(const Action& a) const {
    return a.kind != "time" && a.kind != "pull" && a.kind != "plug" && a.kind != "mode";
}

void Session::AddCommandChoices(std::vector<Action>& out) {
    m_frame->UpdateCommandUI();
    for (unsigned id : UserCommands()) {
        if (!m_frame->Router().Query(id).enabled) continue;
        // The commands that run jobs come up more often than the others.
        const int weight = id == ID_READ_PARAMETERS ? 6 : id == ID_WRITE_PARAMETERS ? 8 : id == ID_EEPROM_WRITE ? 2 : 1;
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

void Session::AddWorldChoices(std::vector<Action>& out) {
    if (m_line->Current() < 0) {
        out.push_back(Action{"plug", {"A"}, ""});
        out.push_back(Action{"plug", {"B"}, ""});
    } else {
        out.push_back(Action{"pull", {}, ""});
        out.push_back(Action{"plug", {m_line->Current() == 0 ? "B" : "A"}, ""});
    }
    for (const char* mode : {"normal", "silent", "slow", "garbage"})
        if (mode != std::string(ModeName(m_line->Mode()))) out.push_back(Action{"mode", {mode}, ""});
}

Action Session::Generate() {
    QWidget* modal = QApplication::activeModalWidget();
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
    } else if (modal) {
        AddModalChoices(choices, modal);
    } else if (roll < 75) {
        AddCommandChoices(choices);
    } else {
        AddPageChoices(choices);
    }
    if (choices.empty()) return Action{"time", {"100"}, ""};
    Action a = choices[size_t(Pick(int(choices.size())))];
    if (a.kind != "pull" && a.kind != "plug" && a.kind != "mode") a.answers = RandomAnswers();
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
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cancel->mapTo(w, cancel->rect().center()));
    if (m_cancelQuestions == asked) {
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
void Session::UseControl(QWidget* w, const std::string& how, const std::string& text) {
    if (how == "click") {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
    } else if (how == "combo") {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, Qt::Key_Down);
    } else {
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
    } else if (a.kind == "click" || a.kind == "combo" || a.kind == "type") {
        if (QApplication::activeModalWidget()) return;
        CParDialog* page = GetPage(num(0));
        if (!page || !page->isVisible()) return;
        QWidget* w = FindControl(page, num(1));
        if (!w) return;
        if (a.kind != "type") return UseControl(w, a.kind, std::string());
        const int boxes = m_boxes;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            m_textBeforeTyping = edit->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            m_textBeforeTyping = spin->text();
        UseControl(w, a.kind, arg(2));
        NoteTypedInput(a, boxes);
    } else if (a.kind == "m-esc" || a.kind == "m-close") {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (a.kind == "m-esc")
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    } else if (a.kind == "m-click" || a.kind == "m-combo" || a.kind == "m-type") {
        if (QWidget* w = FindControl(QApplication::activeModalWidget(), num(0))) UseControl(w, a.kind.substr(2), arg(1));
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
        m_line->PlugIn(arg(0) == "B" ? 1 : 0);
    } else if (a.kind == "mode") {
        for (LineMode m : {LineMode::Normal, LineMode::Silent, LineMode::Slow, LineMode::Garbage})
            if (arg(0) == ModeName(m)) m_line->SetMode(m);
    }
}

}  // namespace randomuser
