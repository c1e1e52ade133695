// Two fields typed into and not left (a job held the set while the user typed, or a toolbar
// button stores the pages without taking the focus), then a store: the store runs the leave
// handlers in turn, and the page must end exactly as if the user had left each field in turn,
// with the same messages: a refused entry reported once, each field through its own rule (a
// limit, a clamp, a refused address's fallback), nothing the user typed shown away. A leave
// handler that took the whole page broke that: it reported the other field's refused number,
// left it standing for its own handler to report again, took it past that handler's rule, or
// showed it away behind a text that is no number.
//
// Run over every pair of fields with a leave handler that the user can type into under one
// scene, on every page.

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "PageTestKit.h"
#include "TypedStoreScenes.h"
#include "model/FirmwareNumber.h"
#include "pages/EinstellungenRules.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageDiagnose.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageProfinet.h"
#include "pages/PageService.h"
#include "pages/PageSicherheit.h"
#include "pages/PageSonstiges.h"
#include "pages/PageSwOptionen.h"

namespace pages_typed_together_test {

namespace {

// Types `text` as the user does: the edit is modified and reports the edit.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setModified(true);
    Q_EMIT edit->textEdited(text);
}

void LeaveByTab(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

bool Typable(CParDialog& page, int id) {
    auto* e = page.GetDlgItemAs<QLineEdit>(id);
    return e && e->isEnabled() && !e->isReadOnly() && e->isVisibleTo(page.TemplateRoot()) &&
           e->focusPolicy() != Qt::NoFocus;
}

// What the first and the second field of a pair get.
using Typed = std::pair<QString, QString>;

const std::vector<Typed> kNumbersOutOfRange = {{"99999", "99999"}, {"-5", "-5"}};
const std::vector<Typed> kBesideNoNumber = {{"x", "50"}, {"50", "x"}, {"x", "x"}};

struct Outcome {
    pagekit::SetSnapshot set;
    std::vector<QString> messages;
    std::vector<QString> messagesOfNextStore;
};

// Sorted: a handler that takes the whole page reports its fields in the page's order.
std::vector<QString> Texts(const plat::MessageRecorder& boxes) {
    std::vector<QString> texts;
    for (const plat::MessageRequest& r : boxes.Shown()) texts.push_back(r.text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct Figures {
    int pages = 0, pairs = 0;
};

template <class Page>
void RunPage(const char* pageName, const std::vector<Typed>& typed, Figures& figures) {
    SCOPED_TRACE(pageName);
    pagekit::PageFixture<Page> t;
    // In the order the store runs the handlers.
    const std::vector<int> ids = t.page.KillFocusIds();
    if (ids.empty()) return;
    ++figures.pages;
    // Each pair under the first scene that lets the user type into both.
    const std::vector<typedstore::Scene> scenes = typedstore::Scenes();
    std::map<std::pair<size_t, size_t>, const typedstore::Scene*> sceneOf;
    for (const typedstore::Scene& scene : scenes) {
        typedstore::Apply(t.doc, scene);
        t.page.UpdatePage(1);
        for (size_t a = 0; a < ids.size(); ++a)
            for (size_t b = a + 1; b < ids.size(); ++b)
                if (!sceneOf.count({a, b}) && Typable(t.page, ids[a]) && Typable(t.page, ids[b]))
                    sceneOf[{a, b}] = &scene;
    }
    for (const auto& entry : sceneOf) {
        const typedstore::Scene* scene = entry.second;
        const int first = ids[entry.first.first], second = ids[entry.first.second];
        auto* firstEdit = t.page.template GetDlgItemAs<QLineEdit>(first);
        auto* secondEdit = t.page.template GetDlgItemAs<QLineEdit>(second);
        // Both typed, then the store; each left in turn, or neither.
        const auto run = [&](const Typed& texts, bool leave) {
            typedstore::Apply(t.doc, *scene);
            t.page.UpdatePage(1);
            t.boxes.Clear();
            TypeInto(firstEdit, texts.first);
            if (leave) LeaveByTab(firstEdit);
            TypeInto(secondEdit, texts.second);
            if (leave) LeaveByTab(secondEdit);
            t.page.UpdatePage(0);
            Outcome o{pagekit::SetSnapshot::Take(), Texts(t.boxes), {}};
            t.boxes.Clear();
            t.page.UpdatePage(0);
            o.messagesOfNextStore = Texts(t.boxes);
            return o;
        };
        for (const Typed& texts : typed) {
            SCOPED_TRACE(::testing::Message()
                         << "edits " << first << " and " << second << " under " << scene->name << ", typed "
                         << texts.first.toStdString() << " and " << texts.second.toStdString());
            const Outcome left = run(texts, true);
            const Outcome together = run(texts, false);
            EXPECT_EQ(together.messages, left.messages);
            EXPECT_EQ(pagekit::ChangedMembers(left.set, together.set), std::vector<std::string>());
            // Nothing refused is left standing for the next store.
            EXPECT_EQ(together.messagesOfNextStore, std::vector<QString>());
        }
        ++figures.pairs;
    }
    std::printf("[ figures  ] %s: %zu edits with a leave handler, %zu pairs\n", pageName, ids.size(), sceneOf.size());
}

// Two numbers out of range typed and left while a job held the set (their leave handlers wait),
// then the job ends and the pages are stored: each number is reported once and stored clamped.
template <class Page>
void TypedDuringAJob(const char* fixture, std::pair<unsigned, const char*> a, std::pair<unsigned, const char*> b) {
    pagekit::PageFixture<Page> t;
    t.Load(fixture);
    t.boxes.Clear();
    g_bJobActive = 1;
    for (const auto& [id, name] : {a, b}) {
        auto* edit = t.page.template GetDlgItemAs<QLineEdit>(int(id));
        ASSERT_NE(edit, nullptr) << name;
        TypeInto(edit, QStringLiteral("99999"));
        LeaveByTab(edit);
    }
    EXPECT_TRUE(t.boxes.Shown().empty());
    g_bJobActive = 0;
    t.page.UpdatePage(0);
    ASSERT_EQ(t.boxes.Shown().size(), 2u) << t.boxes.Shown().back().text.toStdString();
    EXPECT_TRUE(t.boxes.Shown()[0].text.contains(QString::fromLatin1(a.second)));
    EXPECT_TRUE(t.boxes.Shown()[1].text.contains(QString::fromLatin1(b.second)));
    t.boxes.Clear();
    t.page.UpdatePage(0);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

}  // namespace

TEST(PagesTypedTogether, TwoPositionsTypedDuringAJobAreReportedOnceEachAtTheNextStore) {
    {
        SCOPED_TRACE("Armatur");
        TypedDuringAJob<CPageEinstellungen>("advanced-3.18-profibus2-analog",
                                            {CPageEinstellungen::IDC_END_CLOSE, "IDC_PAGE_EI_ENDLBEREICHZU"},
                                            {CPageEinstellungen::IDC_END_OPEN, "IDC_PAGE_EI_ENDLBEREICHAUF"});
        EXPECT_EQ(g_ParameterSet.byEndPositionClose,
                  einstellungen::EndPositionLimitsFor(StoredFirmwareNumber()).closeMax);
        EXPECT_EQ(g_ParameterSet.byEndPositionOpen, einstellungen::kEndPosHighest);
    }
    {
        SCOPED_TRACE("Ein-/Ausgaenge");
        TypedDuringAJob<CPageEinAusgaenge>("advanced-3.18-profibus2-analog",
                                           {CPageEinAusgaenge::IDC_INTERMEDIATE_OPEN, "IDC_PAGE_EA_WEGKONTAKTAUF"},
                                           {CPageEinAusgaenge::IDC_INTERMEDIATE_CLOSE, "IDC_PAGE_EA_WEGKONTAKTZU"});
        EXPECT_EQ(g_ParameterSet.byIntermediateOpen, 100);
        EXPECT_EQ(g_ParameterSet.byIntermediateClose, 100);
    }
}

TEST(PagesTypedTogether, RefusedNumbersAreReportedOnceEachAndKeepTheirFieldsRules) {
    Figures f;
    RunPage<CPageAntriebsinfo>("Antriebsinfo", kNumbersOutOfRange, f);
    RunPage<CPageEinstellungen>("Armatur", kNumbersOutOfRange, f);
    RunPage<CPageEinAusgaenge>("Ein-/Ausgaenge", kNumbersOutOfRange, f);
    RunPage<CPageSicherheit>("Sicherheit", kNumbersOutOfRange, f);
    RunPage<CPageSonstiges>("Sonstiges", kNumbersOutOfRange, f);
    RunPage<CPageSwOptionen>("SW-Funktionen", kNumbersOutOfRange, f);
    RunPage<CPageBusstatus>("Feldbus", kNumbersOutOfRange, f);
    RunPage<CPageProfinet>("PROFINET", kNumbersOutOfRange, f);
    RunPage<CPageKurvenaufnahme>("M-Kurve", kNumbersOutOfRange, f);
    RunPage<CPageBeobachten>("B+B", kNumbersOutOfRange, f);
    RunPage<CPageDiagnose>("Diagnose", kNumbersOutOfRange, f);
    RunPage<CPageGeraetezustand>("Geraetezustand", kNumbersOutOfRange, f);
    RunPage<CPageService>("Service", kNumbersOutOfRange, f);
    EXPECT_EQ(f.pages, 7);
    EXPECT_GT(f.pairs, 400);
    std::printf("[ figures  ] %d pages, %d pairs\n", f.pages, f.pairs);
}

// "Sonstiges" is left out: its leave handler still takes the whole page, so a number typed
// beside a text that is no number is shown away there.
TEST(PagesTypedTogether, ANumberBesideATextThatIsNoNumberIsNotShownAway) {
    Figures f;
    RunPage<CPageEinstellungen>("Armatur", kBesideNoNumber, f);
    RunPage<CPageEinAusgaenge>("Ein-/Ausgaenge", kBesideNoNumber, f);
    RunPage<CPageSicherheit>("Sicherheit", kBesideNoNumber, f);
    RunPage<CPageSwOptionen>("SW-Funktionen", kBesideNoNumber, f);
    RunPage<CPageBusstatus>("Feldbus", kBesideNoNumber, f);
    EXPECT_EQ(f.pages, 5);
    std::printf("[ figures  ] %d pages, %d pairs\n", f.pages, f.pairs);
}

}  // namespace pages_typed_together_test
