// An up-down arrow takes no focus, so a field the user typed into is not left when an arrow is
// clicked. Whatever the arrow's handler shows again, the typed value is what the set gets:
// typing, clicking the arrow and storing ends with the same set (and the same messages) as
// typing, storing, and only then clicking the arrow and storing again. For the arrow's own
// field that means the step starts from the typed value.
//
// Run over every up-down control of every page (taken from the page's template) and every field
// the user can type into at the same time, under the first scene that offers both and in which
// the field takes a value of its own (a value between its limits, other than the loaded one).

#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "EveryPage.h"
#include "PageTestKit.h"
#include "TypedStoreScenes.h"
#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"
#include "platform/SpinButton.h"

namespace pages_spin_keeps_typed_test {

namespace {

// Types `text` as the user does: the edit has the focus, is modified and reports the edit.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(text);
    edit->setModified(true);
    Q_EMIT edit->textEdited(text);
}

bool Typable(CParDialog& page, QLineEdit* e) {
    return e && e->isEnabled() && !e->isReadOnly() && e->isVisibleTo(page.TemplateRoot()) &&
           e->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractSpinBox*>(e->parentWidget());
}

std::vector<std::pair<int, QLineEdit*>> Edits(CParDialog& page) {
    std::vector<std::pair<int, QLineEdit*>> edits;
    for (QLineEdit* e : page.TemplateRoot()->findChildren<QLineEdit*>())
        if (const int id = plat::ControlId(e); id > 0) edits.emplace_back(id, e);
    return edits;
}

// Every up-down control of the page's template.
std::vector<std::pair<int, plat::CSpinButtonCtrl*>> Spins(CParDialog& page) {
    std::vector<std::pair<int, plat::CSpinButtonCtrl*>> spins;
    for (auto* s : page.TemplateRoot()->findChildren<plat::CSpinButtonCtrl*>())
        if (const int id = plat::ControlId(s); id > 0) spins.emplace_back(id, s);
    return spins;
}

bool Clickable(CParDialog& page, plat::CSpinButtonCtrl* s) {
    return s && s->isEnabled() && s->isVisibleTo(page.TemplateRoot());
}

// Up, unless the arrow stands at its upper end.
int DirectionOf(plat::CSpinButtonCtrl* spin) {
    int lower = 0, upper = 0;
    spin->GetRange32(lower, upper);
    return spin->GetPos32() == upper ? -1 : 1;
}

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The typed-store scenes, and the user run times once more with dead band limits that lie
// apart, so that either limit takes a value typed alone while every arrow of the page is on.
std::vector<typedstore::Scene> Scenes() {
    std::vector<typedstore::Scene> scenes = typedstore::Scenes();
    typedstore::Scene deadBand = scenes.back();
    deadBand.name = "user run times, dead band 0.5-4.0";
    deadBand.setup = [userRunTimes = deadBand.setup] {
        if (userRunTimes) userRunTimes();
        g_ParameterSet.wPosDeadbandMin = 50;
        g_ParameterSet.wPosDeadbandMax = 400;
    };
    scenes.push_back(deadBand);
    return scenes;
}

struct Outcome {
    pagekit::SetSnapshot set;
    std::vector<QString> messages;
};

struct Figures {
    int spins = 0, pairs = 0, untaken = 0, effective = 0;
};

template <class Page>
class Runner {
public:
    explicit Runner(const char* name) : m_name(name) {}

    void Run(Figures& figures) {
        SCOPED_TRACE(m_name);
        CParDialog& page = t.page;
        const auto spins = Spins(page);
        if (spins.empty()) return;
        const auto edits = Edits(page);
        // The scenes under which the arrow can be clicked while the field takes typing.
        std::map<std::pair<int, int>, std::vector<const typedstore::Scene*>> scenesOf;
        std::set<int> clickable, shown;
        for (const typedstore::Scene& scene : m_scenes) {
            typedstore::Apply(t.doc, scene);
            page.UpdatePage(1);
            for (const auto& [spinId, spin] : spins) {
                if (spin->isVisibleTo(page.TemplateRoot())) shown.insert(spinId);
                if (!Clickable(page, spin)) continue;
                clickable.insert(spinId);
                for (const auto& [editId, edit] : edits)
                    if (Typable(page, edit)) scenesOf[{spinId, editId}].push_back(&scene);
            }
        }
        // An arrow the page shows must be clickable under some scene (one it never shows, as the
        // observation page's bus setpoint arrow, has nothing to click).
        for (const auto& [spinId, spin] : spins)
            EXPECT_TRUE(clickable.count(spinId) || !shown.count(spinId)) << "no scene enables spin " << spinId;
        figures.spins += int(spins.size());
        std::printf("[ figures  ] %s: %zu spins, %zu pairs\n", m_name, spins.size(), scenesOf.size());

        for (const auto& [key, candidates] : scenesOf) {
            const auto [spinId, editId] = key;
            ++figures.pairs;
            // The first scene under which the field takes a value on its own.
            const typedstore::Scene* scene = nullptr;
            std::optional<QString> text;
            for (const typedstore::Scene* candidate : candidates)
                if ((text = TextFor(editId, *candidate))) {
                    scene = candidate;
                    break;
                }
            if (!scene) {
                ++figures.untaken;
                continue;
            }
            SCOPED_TRACE(::testing::Message()
                         << "spin " << spinId << ", typed into " << editId << ", under " << scene->name);
            SCOPED_TRACE(text->toStdString());
            // One direction for both ways, taken from the fixture.
            typedstore::Apply(t.doc, *scene);
            page.UpdatePage(1);
            const int direction = DirectionOf(page.GetDlgItemAs<plat::CSpinButtonCtrl>(spinId));
            const std::optional<Outcome> clicked = Case(*scene, spinId, direction, editId, *text, false);
            const std::optional<Outcome> storedFirst = Case(*scene, spinId, direction, editId, *text, true);
            if (!clicked || !storedFirst) {
                ++figures.untaken;  // the typed value took the arrow away
                continue;
            }
            EXPECT_EQ(pagekit::ChangedMembers(storedFirst->set, clicked->set), std::vector<std::string>());
            EXPECT_EQ(clicked->messages, storedFirst->messages);
            const std::optional<Outcome> untyped = Case(*scene, spinId, direction, 0, QString(), false);
            if (untyped && !pagekit::ChangedMembers(untyped->set, storedFirst->set).empty()) ++figures.effective;
        }
    }

private:
    // The fixture, the typed text (with `storeFirst` stored and shown again), a click on the
    // arrow, the store. None when the arrow cannot be clicked after typing.
    std::optional<Outcome> Case(const typedstore::Scene& scene, int spinId, int direction, int editId,
                                const QString& text, bool storeFirst) {
        CParDialog& page = t.page;
        typedstore::Apply(t.doc, scene);
        page.UpdatePage(1);
        t.boxes.Clear();
        if (editId) {
            TypeInto(page.GetDlgItemAs<QLineEdit>(editId), text);
            if (storeFirst) {
                page.UpdatePage(0);
                page.UpdatePage(1);
            }
        }
        auto* spin = page.GetDlgItemAs<plat::CSpinButtonCtrl>(spinId);
        if (!Clickable(page, spin)) return std::nullopt;
        // Pressed and released at once, as a single click does it.
        spin->BeginRepeat(direction);
        spin->EndRepeat();
        page.UpdatePage(0);
        Outcome o{pagekit::SetSnapshot::Take(), {}};
        for (const plat::MessageRequest& r : t.boxes.Shown()) o.messages.push_back(r.text);
        return o;
    }

    // What the field shows after `text` was typed, left and the page shown again.
    QString ShownAfterLeaving(int editId, const typedstore::Scene& scene, const QString& text) {
        CParDialog& page = t.page;
        typedstore::Apply(t.doc, scene);
        page.UpdatePage(1);
        auto* edit = page.GetDlgItemAs<QLineEdit>(editId);
        TypeInto(edit, text);
        page.UpdatePage(0);
        page.UpdatePage(1);
        return edit->text();
    }

    // A value the field takes as typed and that differs from what the fixture shows, chosen
    // between the limits (what the field keeps of a far too small and a far too large entry).
    // None when the set takes no such value alone (a pair of limits that must stay in order).
    std::optional<QString> TextFor(int editId, const typedstore::Scene& scene) {
        const auto key = std::make_pair(editId, &scene);
        if (auto it = m_texts.find(key); it != m_texts.end()) return it->second;
        typedstore::Apply(t.doc, scene);
        t.page.UpdatePage(1);
        const QString loaded = t.page.GetDlgItemText(editId);
        const auto low = Number(ShownAfterLeaving(editId, scene, QStringLiteral("-5")));
        const auto high = Number(ShownAfterLeaving(editId, scene, QStringLiteral("99999")));
        std::vector<QString> candidates;
        if (low && high)
            for (double f : {0.5, 0.25, 0.75, 0.1, 0.9, 0.0, 1.0})
                candidates.push_back(QString::number(*low + (*high - *low) * f, 'g', 6));
        candidates.push_back(QStringLiteral("7"));
        std::optional<QString> text;
        for (const QString& candidate : candidates) {
            if (Number(candidate) == Number(loaded)) continue;
            if (Number(ShownAfterLeaving(editId, scene, candidate)) == Number(candidate)) {
                text = candidate;
                break;
            }
        }
        t.boxes.Clear();
        m_texts[key] = text;
        return text;
    }

    const char* m_name;
    pagekit::PageFixture<Page> t;
    const std::vector<typedstore::Scene> m_scenes = Scenes();
    std::map<std::pair<int, const typedstore::Scene*>, std::optional<QString>> m_texts;
};

template <class Page>
void RunPage(const char* name, Figures& figures) {
    Runner<Page>(name).Run(figures);
}

TEST(PagesSpinKeepsTyped, AnArrowClickStoresWhatWasTypedIntoAField) {
    Figures f;
    pagekit::ForEveryPage([&]<class Page>(const char* name) { RunPage<Page>(name, f); });
    std::printf(
        "[ figures  ] %d spins, %d pairs (%d where the field takes no value alone), %d where the typed "
        "value changes the set\n",
        f.spins, f.pairs, f.untaken, f.effective);
    // The table reaches the arrows of six pages, and almost every typed value changes the set
    // (the proof is not made of values the page would not have taken anyway).
    EXPECT_GT(f.pairs, 400);
    EXPECT_EQ(f.untaken, 0) << "pairs left out: a field that takes no value under any scene with its arrow on";
    EXPECT_GT(f.effective, f.pairs * 9 / 10);
}

// The cases as a technician met them: a value typed into one field and not left, an arrow of
// another field clicked, the page stored.
struct NamedCase {
    const char* name;
    const char* fixture;
    int typedId;
    const char* text;
    int spinId;
    std::function<int()> typedMember;
    std::function<int()> steppedMember;
    int typedValue;
    int direction;  // of the arrow clicked, and the step the set then shows
};

template <class Page>
void RunNamedCase(const NamedCase& c) {
    SCOPED_TRACE(c.name);
    pagekit::PageFixture<Page> t;
    t.Load(c.fixture);
    const int steppedBefore = c.steppedMember();
    TypeInto(t.page.template GetDlgItemAs<QLineEdit>(c.typedId), c.text);
    auto* spin = t.page.template GetDlgItemAs<plat::CSpinButtonCtrl>(c.spinId);
    ASSERT_TRUE(Clickable(t.page, spin));
    spin->BeginRepeat(c.direction);
    spin->EndRepeat();
    EXPECT_EQ(t.page.GetDlgItemText(c.typedId), c.text) << "the arrow showed the old value again";
    t.page.UpdatePage(0);
    EXPECT_EQ(c.typedMember(), c.typedValue);
    EXPECT_EQ(c.steppedMember(), steppedBefore + c.direction);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST(PagesSpinKeepsTyped, TheLineBreakAndHartArrowsKeepWhatWasTypedElsewhere) {
    using IO = CPageEinAusgaenge;
    using Bus = CPageBusstatus;
    const auto low = [] { return int(g_ParameterSet.byLineBreakLow); };
    // The line-break low limit of the fixture stands at its top (3.6 mA), the HART time at 0 s.
    RunNamedCase<IO>({"intermediate position, line-break arrow", "advanced-3.18-profibus2-analog",
                      IO::IDC_INTERMEDIATE_OPEN, "42", IO::IDC_LINE_BREAK_LOW_SPIN,
                      [] { return int(g_ParameterSet.byIntermediateOpen); }, low, 42, -1});
    RunNamedCase<IO>({"the other line-break limit", "advanced-3.18-profibus2-analog", IO::IDC_LINE_BREAK_HIGH, "20.5",
                      IO::IDC_LINE_BREAK_LOW_SPIN, [] { return int(g_ParameterSet.byLineBreakHigh); }, low, 205, -1});
    RunNamedCase<Bus>({"HART address, HART time arrow", "hart-3.15", Bus::IDC_HART_ADDR, "17", Bus::IDC_HART_SPIN,
                       [] { return int(g_ParameterSet.byHartAddress); },
                       [] { return int(g_ParameterSet.wHartMonitorTime); }, 17, 1});
}

// A leave handler may show a message box while an arrow is pressed, and the release then goes to
// the box: an arrow that took typed input steps on its own only while its button is still held.
TEST(PagesSpinKeepsTyped, AnArrowThatTookTypedInputRepeatsOnlyWhileHeld) {
    using IO = CPageEinAusgaenge;
    pagekit::PageFixture<IO> t;
    t.Load("advanced-3.18-profibus2-analog");
    auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(IO::IDC_LINE_BREAK_HIGH_SPIN);
    ASSERT_NE(spin, nullptr);
    // Nothing typed: a held arrow goes on stepping.
    spin->BeginRepeat(-1);
    EXPECT_TRUE(spin->IsRepeating());
    spin->EndRepeat();
    // An entry out of range taken with its message; no button is held any more (offscreen, no
    // button is ever held).
    TypeInto(t.page.GetDlgItemAs<QLineEdit>(IO::IDC_INTERMEDIATE_OPEN), "150");
    spin->BeginRepeat(-1);
    EXPECT_EQ(t.boxes.Shown().size(), 1u);
    EXPECT_FALSE(spin->IsRepeating());
    EXPECT_EQ(t.page.GetDlgItemText(IO::IDC_INTERMEDIATE_OPEN), "100");
}

}  // namespace

}  // namespace pages_spin_keeps_typed_test
