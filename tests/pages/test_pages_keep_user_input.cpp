// What the user typed, picked or ticked on a page stays until a store takes it or refuses it with
// its message, whatever a handler shows meanwhile.
//
// The table: every page, every control whose handler may show the page's values again (an arrow,
// a check box or radio button with a handler, a list with a handler, a push button that does not
// start a job or open a dialog), under the first fixtures in which it can be used and the
// variants that show or hide inputs. For each, every other input of the page is changed the way
// the user changes it and not left (a number, a text, a text that is no number, a list pick, a
// tick, a radio button), then the control is used. Every changed input that its own leave handler
// did not take must still show its change; the store then takes it or refuses it, with no more
// messages than refused inputs, and the close's second store shows none.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EveryPage.h"
#include "PageTestKit.h"
#include "TypedStoreScenes.h"
#include "platform/ControlText.h"
#include "platform/DataExchangeTyped.h"
#include "platform/DialogTemplate.h"
#include "platform/SpinButton.h"
#include "platform/UserInput.h"

namespace pages_keep_user_input_test {

namespace {

enum class Kind { Number, Text, NoNumber, Pick, Tick, Radio };
constexpr int kKinds = 6;

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Number:
            return "number";
        case Kind::Text:
            return "text";
        case Kind::NoNumber:
            return "text that is no number";
        case Kind::Pick:
            return "list pick";
        case Kind::Tick:
            return "check box";
        case Kind::Radio:
            return "radio button";
    }
    return "?";
}

bool Reachable(CParDialog& page, QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(page.TemplateRoot());
}

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The buttons of `button`'s radio group (its parent's radio buttons).
std::vector<QRadioButton*> GroupOf(QRadioButton* button) {
    std::vector<QRadioButton*> group;
    if (!button->parentWidget()) return {button};
    for (auto* r : button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (r->autoExclusive()) group.push_back(r);
    return group;
}

// A control the user acts on, whose handler may show the page again.
struct Action {
    int id = 0;
    std::string what;
    std::function<void(CParDialog&)> act;
};

// An input the user changed, with what it shows after the change.
struct Changed {
    QWidget* control;
    int id;
    Kind kind;
    QString value;
};

// Push buttons whose handler starts a job, opens a dialog or a file: they are not actions here
// (the job and dialog tests have them).
const std::set<std::pair<int, int>> kNoShowButtons = {
    {CPageSwOptionen::kTemplateId, CPageSwOptionen::IDC_CHARACTERISTIC},
    {CPageService::kTemplateId, CPageService::IDC_HW_FAULT},
    {CPageService::kTemplateId, CPageService::IDC_WRITE},
};

struct Figures {
    std::set<std::string> pages;
    std::set<std::pair<std::string, int>> actions;
    std::set<int> kinds;
    int rows = 0, checked = 0, committed = 0, storedByAction = 0;
};

// Closes any modal dialog that an action opens after all (a handler that asks through a dialog of
// its own), so that the table goes on; the test then fails on the dialog's name.
class ModalGuard {
public:
    ModalGuard() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened.push_back(modal->windowTitle().toStdString());
                modal->close();
            }
        });
        m_timer.start();
    }
    std::vector<std::string> opened;

private:
    QTimer m_timer;
};

// The kit's scenes and an actuator that reports MODBUS and HART, which no fixture is.
std::vector<typedstore::Scene> WithModbusAndHart(std::vector<typedstore::Scene> scenes) {
    scenes.push_back({"modbus with hart", "modbus2-3.16", [] { g_VariantFlags.bHart = 1; }});
    return scenes;
}

template <class Page>
class Runner {
public:
    explicit Runner(const char* name) : m_name(name) {}

    void Run(Figures& figures) {
        SCOPED_TRACE(m_name);
        CParDialog& page = t.page;
        // Each action under the first two scenes that let it be used, and under the fixtures of
        // the variants that show or hide inputs.
        std::map<int, int> usedUnder;
        for (const typedstore::Scene& scene : m_scenes) {
            const bool variant = kVariants.count(scene.name) > 0;
            typedstore::Apply(t.doc, scene);
            page.UpdatePage(1);
            for (const Action& action : Actions(figures)) {
                if (!variant && usedUnder[action.id] >= 2) continue;
                ++usedUnder[action.id];
                for (bool noNumbers : {false, true})
                    for (bool withLeaveHandled : {false, true})
                        Row(figures, scene, action, noNumbers, withLeaveHandled);
            }
        }
        figures.pages.insert(m_name);
    }

private:
    // The controls of the page that can be used now and whose handler may show values again.
    std::vector<Action> Actions(Figures& figures) {
        CParDialog& page = t.page;
        std::vector<Action> actions;
        for (auto* spin : page.TemplateRoot()->findChildren<plat::CSpinButtonCtrl*>()) {
            const int id = plat::ControlId(spin);
            if (id <= 0 || !Reachable(page, spin)) continue;
            int lower = 0, upper = 0;
            spin->GetRange32(lower, upper);
            const int direction = spin->GetPos32() == upper ? -1 : 1;
            actions.push_back({id, "arrow", [id, direction](CParDialog& p) {
                                   auto* s = p.GetDlgItemAs<plat::CSpinButtonCtrl>(id);
                                   if (!s) return;
                                   s->BeginRepeat(direction);
                                   s->EndRepeat();
                               }});
        }
        for (int id : page.MappedIds(plat::BN_CLICKED)) {
            auto* button = page.GetDlgItemAs<QAbstractButton>(id);
            if (!Reachable(page, button) || kNoShowButtons.count({page.GetTemplateId(), id})) continue;
            if (qobject_cast<QPushButton*>(button) && !button->isCheckable()) {
                actions.push_back(
                    {id, "button", [id](CParDialog& p) { p.GetDlgItemAs<QAbstractButton>(id)->click(); }});
                continue;
            }
            // Every radio group of the pages takes its choice at once: the kind is met as an action.
            if (button->inherits("QRadioButton")) figures.kinds.insert(int(Kind::Radio));
            actions.push_back({id, button->inherits("QRadioButton") ? "radio button" : "check box",
                               [id](CParDialog& p) { p.GetDlgItemAs<QAbstractButton>(id)->click(); }});
        }
        for (int id : page.MappedIds(plat::CBN_SELCHANGE)) {
            auto* combo = page.GetDlgItemAs<QComboBox>(id);
            if (!Reachable(page, combo) || combo->count() < 2) continue;
            actions.push_back({id, "list", [id](CParDialog& p) {
                                   auto* c = p.GetDlgItemAs<QComboBox>(id);
                                   const int next = (c->currentIndex() + 1) % c->count();
                                   c->setCurrentIndex(next);
                                   emit c->activated(next);
                               }});
        }
        return actions;
    }

    bool IsLeaveHandled(int id) {
        const auto ids = t.page.KillFocusIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    bool HasHandler(int id) {
        CParDialog& page = t.page;
        for (plat::Notify code : {plat::BN_CLICKED, plat::CBN_SELCHANGE}) {
            const auto ids = page.MappedIds(code);
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
        }
        return false;
    }

    // Every reachable input of the page but the action's control (and its buddy), changed as
    // the user changes it; numbers become texts that are no number when `noNumbers`.
    std::vector<Changed> ChangeInputs(int actionId, bool noNumbers, bool withLeaveHandled) {
        CParDialog& page = t.page;
        std::vector<Changed> changed;
        QWidget* buddy = nullptr;
        if (auto* spin = page.GetDlgItemAs<plat::CSpinButtonCtrl>(actionId)) buddy = spin->GetBuddy();
        std::set<QRadioButton*> groupsDone;
        for (QWidget* w : page.TemplateRoot()->findChildren<QWidget*>()) {
            const int id = plat::ControlId(w);
            if (id <= 0 || id == actionId || w == buddy || !Reachable(page, w)) continue;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (edit->isReadOnly() || edit->focusPolicy() == Qt::NoFocus ||
                    qobject_cast<QComboBox*>(edit->parentWidget()))
                    continue;
                // A field with a leave handler is taken by it before the action, as leaving it
                // would take it (the arrow and store tests have those); here only every second
                // row changes it, so that the others show what the action alone does.
                if (withLeaveHandled == false && IsLeaveHandled(id)) continue;
                const auto number = Number(edit->text());
                Kind kind = number ? (noNumbers ? Kind::NoNumber : Kind::Number) : Kind::Text;
                QString text;
                if (kind == Kind::NoNumber)
                    text = QStringLiteral("x");
                else if (kind == Kind::Number)
                    text = QString::number(*number + 1, 'g', 8);
                else
                    text =
                        edit->text().isEmpty() ? QStringLiteral("Q") : edit->text().left(edit->maxLength() - 1) + "Q";
                if (text.size() > edit->maxLength()) continue;
                edit->setText(text);
                edit->setModified(true);
                emit edit->textEdited(text);
                changed.push_back({edit, id, kind, plat::InputValue(edit)});
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                if (combo->isEditable() || combo->count() < 2 || HasHandler(id)) continue;
                const int next = (combo->currentIndex() + 1) % combo->count();
                combo->setCurrentIndex(next);
                emit combo->activated(next);
                changed.push_back({combo, id, Kind::Pick, plat::InputValue(combo)});
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                const auto group = GroupOf(radio);
                if (groupsDone.count(group.front())) continue;
                groupsDone.insert(group.front());
                bool handled = false;
                for (QRadioButton* r : group) handled = handled || HasHandler(plat::ControlId(r)) || r == buddy;
                if (handled || group.size() < 2) continue;
                QRadioButton* other = nullptr;
                for (QRadioButton* r : group)
                    if (!r->isChecked() && Reachable(page, r) && plat::ControlId(r) != actionId) other = r;
                if (!other) continue;
                other->click();
                changed.push_back({other, plat::ControlId(other), Kind::Radio, plat::InputValue(other)});
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                if (HasHandler(id)) continue;
                box->click();
                changed.push_back({box, id, Kind::Tick, plat::InputValue(box)});
            }
        }
        return changed;
    }

    void Row(Figures& figures, const typedstore::Scene& scene, const Action& action, bool noNumbers,
             bool withLeaveHandled) {
        CParDialog& page = t.page;
        typedstore::Apply(t.doc, scene);
        page.UpdatePage(1);
        t.boxes.Clear();
        SCOPED_TRACE(testing::Message() << action.what << " " << action.id << " under " << scene.name
                                        << (noNumbers ? ", texts that are no number" : ", numbers")
                                        << (withLeaveHandled ? ", fields with leave handlers too" : ""));
        const std::vector<Changed> changed = ChangeInputs(action.id, noNumbers, withLeaveHandled);
        if (changed.empty()) return;
        ++figures.rows;
        figures.actions.insert({m_name, action.id});
        const std::vector<int> leaveHandled = page.KillFocusIds();
        {
            ModalGuard guard;
            // The questions an action asks are answered "Ja": the handler goes on to show.
            for (int i = 0; i < 8; ++i) t.boxes.QueueAnswer(plat::IDYES);
            action.act(page);
            EXPECT_TRUE(guard.opened.empty()) << "the action opened a dialog: " << guard.opened.front();
        }
        const size_t actionMessages = t.boxes.Shown().size();
        std::vector<std::string> refusedByAction;
        for (const Changed& c : changed) {
            figures.kinds.insert(int(c.kind));
            const bool held = plat::HoldsUserInput(c.control);
            const bool ownLeave = std::find(leaveHandled.begin(), leaveHandled.end(), c.id) != leaveHandled.end();
            if (!held && ownLeave) {
                // Taken by its own leave handler before the action, as leaving it takes it.
                ++figures.committed;
                continue;
            }
            // Still the user's, or taken into the set by a store the action made itself: either
            // way it shows what the user made, or the store refused it with its message.
            ++figures.checked;
            if (!held) ++figures.storedByAction;
            if (plat::InputValue(c.control) == c.value) continue;
            std::ostringstream what;
            what << KindName(c.kind) << " " << c.id << " changed to " << c.value.toStdString() << " shows "
                 << plat::InputValue(c.control).toStdString();
            EXPECT_FALSE(held) << what.str() << " while it is still the user's";
            refusedByAction.push_back(what.str());
        }
        if (refusedByAction.size() > actionMessages) {
            std::string lost;
            for (const std::string& r : refusedByAction) lost += "\n  " + r;
            ADD_FAILURE() << refusedByAction.size() << " inputs no longer show their change, " << actionMessages
                          << " messages said so:" << lost;
        }
        // The store, and the close's second one.
        page.UpdatePage(0);
        const size_t storeMessages = t.boxes.Shown().size() - actionMessages;
        page.UpdatePage(0);
        if (t.boxes.Shown().size() != actionMessages + storeMessages) {
            std::string said;
            for (size_t i = actionMessages; i < t.boxes.Shown().size(); ++i)
                said += " [" + t.boxes.Shown()[i].text.left(70).toStdString() + "]";
            ADD_FAILURE() << "the second store reported again:" << said;
        }
        page.UpdatePage(1);
        size_t refused = 0;
        for (const Changed& c : changed) {
            const QString now = plat::InputValue(c.control);
            const bool taken = now == c.value || (Number(now) && Number(now) == Number(c.value));
            if (!taken) ++refused;
            EXPECT_FALSE(plat::HoldsUserInput(c.control)) << c.id << ": the store left it the user's";
        }
        EXPECT_LE(storeMessages, refused) << "more messages than refused inputs";
    }

    const char* m_name;
    pagekit::PageFixture<Page> t;
    const std::vector<typedstore::Scene> m_scenes = WithModbusAndHart(typedstore::Scenes());
    // MODBUS with HART, the basic variant, a customer variant, VELOR, PROFINET.
    const std::set<std::string> kVariants = {
        "modbus with hart",          "hart-3.15",        "modbus2-3.16",  "basic-older-2.14",
        "service-velor-transmitter", "profinet-3.17-s2", "user run times"};
};

template <class Page>
void RunPage(const char* name, Figures& figures) {
    Runner<Page>(name).Run(figures);
}

}  // namespace

TEST(PagesKeepUserInput, EveryActionLeavesEveryChangedInputShownUntilAStore) {
    Figures f;
    pagekit::ForEveryPage([&]<class Page>(const char* name) { RunPage<Page>(name, f); });
    std::printf(
        "[ figures  ] %zu pages, %zu controls that show the page again, %zu kinds of input; %d rows, %d inputs "
        "checked after the action (%d of them stored by it), %d taken by their own leave handler first\n",
        f.pages.size(), f.actions.size(), f.kinds.size(), f.rows, f.checked, f.storedByAction, f.committed);
    for (int k = 0; k < kKinds; ++k) EXPECT_TRUE(f.kinds.count(k)) << "no row changes a " << KindName(Kind(k));
    EXPECT_GT(f.actions.size(), 60u);
}

}  // namespace pages_keep_user_input_test

namespace pages_keep_user_input_test {
namespace {

void Pick(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setModified(true);
    emit edit->textEdited(text);
}

void Step(CParDialog& page, int spinId, int direction) {
    auto* spin = page.GetDlgItemAs<plat::CSpinButtonCtrl>(spinId);
    ASSERT_TRUE(Reachable(page, spin)) << spinId;
    spin->BeginRepeat(direction);
    spin->EndRepeat();
}

}  // namespace

// The cases as a technician met them.
TEST(PagesKeepUserInput, ALineBreakArrowKeepsEveryListPickedBesideIt) {
    using IO = CPageEinAusgaenge;
    pagekit::PageFixture<IO> t;
    t.Load("advanced-3.18-profibus2-analog");
    std::vector<int> lists;
    for (auto* combo : t.page.TemplateRoot()->findChildren<QComboBox*>()) {
        const int id = plat::ControlId(combo);
        const auto handled = t.page.MappedIds(plat::CBN_SELCHANGE);
        if (id > 0 && Reachable(t.page, combo) && combo->count() > 1 &&
            std::find(handled.begin(), handled.end(), id) == handled.end())
            lists.push_back(id);
    }
    EXPECT_GE(lists.size(), 9u) << "the binary inputs, AE1/AE2 range and characteristic, AA1";
    for (int list : lists)
        for (int spin : {int(IO::IDC_LINE_BREAK_LOW_SPIN), int(IO::IDC_LINE_BREAK_HIGH_SPIN)}) {
            SCOPED_TRACE(testing::Message() << "list " << list << ", arrow " << spin);
            t.Load("advanced-3.18-profibus2-analog");
            auto* combo = t.page.GetDlgItemAs<QComboBox>(list);
            const int picked = (combo->currentIndex() + 1) % combo->count();
            Pick(combo, picked);
            Step(t.page, spin, -1);
            EXPECT_EQ(combo->currentIndex(), picked) << "the arrow showed the old item again";
            t.page.UpdatePage(0);
            t.page.UpdatePage(1);
            EXPECT_EQ(combo->currentIndex(), picked) << "the store did not take the pick";
        }
}

// A load from code (a tab change while a job holds the set, the language's rebuild) fills some
// lists anew, item by item, each item's code set after its text: every list of every page whose
// pick no handler took selects that pick again, and the store then takes it.
TEST(PagesKeepUserInput, AListRefilledByALoadSelectsThePickAgain) {
    int lists = 0;
    pagekit::ForEveryPage([&]<class Page>(const char* name) {
        pagekit::PageFixture<Page> t;
        t.Load("advanced-3.18-profibus2-analog");
        const auto handled = t.page.MappedIds(plat::CBN_SELCHANGE);
        for (auto* combo : t.page.TemplateRoot()->template findChildren<QComboBox*>()) {
            const int id = plat::ControlId(combo);
            if (id <= 0 || !Reachable(t.page, combo) || combo->isEditable() || combo->count() < 2 ||
                std::find(handled.begin(), handled.end(), id) != handled.end())
                continue;
            SCOPED_TRACE(testing::Message() << name << ", list " << id);
            t.Load("advanced-3.18-profibus2-analog");
            const int picked = (combo->currentIndex() + 1) % combo->count();
            const QString text = combo->itemText(picked);
            Pick(combo, picked);
            t.page.UpdatePage(1);
            EXPECT_EQ(combo->currentText(), text) << "the load showed the set's item over the pick";
            t.page.UpdatePage(0);
            t.page.UpdatePage(1);
            EXPECT_EQ(combo->currentText(), text) << "the store did not take the pick";
            ++lists;
        }
    });
    EXPECT_GE(lists, 10);
}

TEST(PagesKeepUserInput, TheHartTimeArrowKeepsATypedModbusAddress) {
    using Bus = CPageBusstatus;
    pagekit::PageFixture<Bus> t;
    pagekit::ApplyFixture(t.doc, "modbus2-3.16");
    g_VariantFlags.bHart = 1;  // an actuator that reports MODBUS and HART
    t.page.UpdatePage(1);
    auto* address = t.page.GetDlgItemAs<QLineEdit>(Bus::IDC_MODBUS_ADDR1);
    ASSERT_TRUE(Reachable(t.page, address));
    const int hartBefore = g_ParameterSet.wHartMonitorTime;
    TypeInto(address, QStringLiteral("17"));
    Step(t.page, Bus::IDC_HART_SPIN, 1);
    EXPECT_EQ(address->text(), QStringLiteral("17"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byModbusAddr1, 17);
    EXPECT_EQ(g_ParameterSet.wHartMonitorTime, hartBefore + 1);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

// A store goes on past a text that is no number: that field is refused once, with its message,
// and shows what the set holds; the numbers typed after it are stored. The close's "Ja" stores
// twice and reports once.
TEST(PagesKeepUserInput, AStorePastATextThatIsNoNumberTakesTheFieldsAfterIt) {
    for (const char* garbage : {"x", "12,5"}) {
        SCOPED_TRACE(garbage);
        {
            using So = CPageSonstiges;
            pagekit::PageFixture<So> t;
            t.Load("advanced-3.18-profibus2-analog");
            // A field only the store takes, before the two in the page's order.
            const int bad = So::IDC_DET_OPEN;
            const auto leave = t.page.KillFocusIds();
            ASSERT_EQ(std::find(leave.begin(), leave.end(), bad), leave.end());
            const QString badShown = t.page.GetDlgItemText(bad);
            TypeInto(t.page.GetDlgItemAs<QLineEdit>(bad), QString::fromLatin1(garbage));
            TypeInto(t.page.GetDlgItemAs<QLineEdit>(So::IDC_STANDBY_TIME), QStringLiteral("500"));
            TypeInto(t.page.GetDlgItemAs<QLineEdit>(So::IDC_LOGIN_FAILURES), QStringLiteral("3"));
            t.page.UpdatePage(0);
            EXPECT_EQ(g_ParameterSet.wStandbyTime, 500);
            EXPECT_EQ(g_ParameterSet.byLoginFailures, 3);
            t.page.UpdatePage(0);
            EXPECT_EQ(t.boxes.Shown().size(), 1u);
            EXPECT_EQ(t.page.GetDlgItemText(bad), badShown);
            EXPECT_EQ(t.page.GetDlgItemText(So::IDC_STANDBY_TIME), QStringLiteral("500"));
        }
        {
            using Se = CPageService;
            pagekit::PageFixture<Se> t;
            t.Load("service-hart");
            const QString slopeShown = t.page.GetDlgItemText(Se::IDC_AA_SLOPE);
            TypeInto(t.page.GetDlgItemAs<QLineEdit>(Se::IDC_AA_SLOPE), QString::fromLatin1(garbage));
            const int offset = (g_ParameterSet.byAaOffset + 7) % 256;
            TypeInto(t.page.GetDlgItemAs<QLineEdit>(Se::IDC_AA_OFFSET), QString::number(offset));
            t.page.UpdatePage(0);
            EXPECT_EQ(g_ParameterSet.byAaOffset, offset);
            t.page.UpdatePage(0);
            EXPECT_EQ(t.boxes.Shown().size(), 1u);
            EXPECT_EQ(t.page.GetDlgItemText(Se::IDC_AA_SLOPE), slopeShown);
            EXPECT_EQ(t.page.GetDlgItemText(Se::IDC_AA_OFFSET), QString::number(offset));
        }
    }
}

}  // namespace pages_keep_user_input_test
