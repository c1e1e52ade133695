// A value typed into a field and stored without leaving the field (a toolbar button, a menu or
// a tab takes no focus) reaches the set exactly as leaving the field with Tab would bring it
// there: same conversion, same limits, same range message. Run over every field of every page
// that has a leave handler, taken from the page's own list, each below, inside and above its
// limits, under the first fixture that lets the user type into it.

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <map>
#include <memory>
#include <optional>

#include "EveryPage.h"
#include "PageTestKit.h"
#include "TypedStoreScenes.h"

namespace pages_store_takes_typed_test {

namespace {

// Types `text` as the user does: the edit is modified and reports the edit.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(text);
    edit->setModified(true);
    Q_EMIT edit->textEdited(text);
}

void LeaveByTab(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// The edits the user can type into now.
bool Typable(CParDialog& page, int id) {
    auto* e = page.GetDlgItemAs<QLineEdit>(id);
    return e && e->isEnabled() && !e->isReadOnly() && e->isVisibleTo(page.TemplateRoot()) &&
           e->focusPolicy() != Qt::NoFocus;
}

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

struct Outcome {
    pagekit::SetSnapshot set;
    std::vector<QString> messages;
    QString shownAfterReload;
};

std::vector<QString> Texts(const plat::MessageRecorder& boxes) {
    std::vector<QString> texts;
    for (const plat::MessageRequest& r : boxes.Shown()) texts.push_back(r.text);
    return texts;
}

struct Figures {
    int pages = 0, edits = 0, cases = 0;
};

// Every fixture in turn; the first one under which an edit takes typing is the edit's.
template <class Page>
void RunPage(const char* pageName, Figures& figures) {
    SCOPED_TRACE(pageName);
    pagekit::PageFixture<Page> t;
    const std::vector<int> ids = t.page.KillFocusIds();
    if (ids.empty()) return;
    ++figures.pages;
    const std::vector<typedstore::Scene> scenes = typedstore::Scenes();
    std::map<int, const typedstore::Scene*> fixtureOf;
    for (const typedstore::Scene& scene : scenes) {
        typedstore::Apply(t.doc, scene);
        t.page.UpdatePage(1);
        for (int id : ids)
            if (!fixtureOf.count(id) && Typable(t.page, id)) fixtureOf[id] = &scene;
    }
    for (int id : ids) EXPECT_TRUE(fixtureOf.count(id)) << "no fixture lets the user type into " << id;
    std::printf("[ figures  ] %s: %zu edits with a leave handler\n", pageName, ids.size());

    for (const auto& entry : fixtureOf) {
        const int id = entry.first;
        const typedstore::Scene* fixture = entry.second;
        SCOPED_TRACE(::testing::Message() << "edit " << id << " under " << fixture->name);
        ++figures.edits;
        auto* edit = t.page.template GetDlgItemAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        // One run: the fixture, the typed text, then leaving by Tab (or not), the store, and
        // a reload that shows what the set holds.
        const auto run = [&](const QString& text, bool leave) {
            typedstore::Apply(t.doc, *fixture);
            t.page.UpdatePage(1);
            t.boxes.Clear();
            TypeInto(edit, text);
            if (leave) LeaveByTab(edit);
            t.page.UpdatePage(0);
            Outcome o{pagekit::SetSnapshot::Take(), Texts(t.boxes), {}};
            t.page.UpdatePage(1);
            o.shownAfterReload = edit->text();
            return o;
        };
        // The limits as leaving shows them: far below and far above, then the middle.
        const QString below = QStringLiteral("-5"), above = QStringLiteral("99999");
        const auto low = Number(run(below, true).shownAfterReload);
        const auto high = Number(run(above, true).shownAfterReload);
        QString inside = QStringLiteral("1");
        if (low && high) inside = QString::number((*low + *high) / 2.0, 'g', 6);
        for (const QString& text : {below, inside, above}) {
            SCOPED_TRACE(text.toStdString());
            ++figures.cases;
            const Outcome left = run(text, true);
            const Outcome stored = run(text, false);
            EXPECT_EQ(pagekit::ChangedMembers(left.set, stored.set), std::vector<std::string>());
            EXPECT_EQ(stored.messages, left.messages);
            EXPECT_EQ(stored.shownAfterReload, left.shownAfterReload);
        }
    }
}

TEST(PagesStoreTakesTyped, EveryLeaveHandledEditStoresAsLeavingIt) {
    Figures f;
    pagekit::ForEveryPage([&]<class Page>(const char* name) { RunPage<Page>(name, f); });
    // Seven pages have leave handlers; each of their edits is run.
    EXPECT_EQ(f.pages, 7);
    EXPECT_EQ(f.cases, 3 * f.edits);
    std::printf("[ figures  ] %d pages, %d edits, %d cases x 2 ways\n", f.pages, f.edits, f.cases);
}

}  // namespace

}  // namespace pages_store_takes_typed_test
