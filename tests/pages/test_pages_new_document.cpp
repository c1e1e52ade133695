// Every page leaves a new document's set as it is on load and store, as after the view's
// first update: a fresh set must not count as changed.

#include <gtest/gtest.h>

#include <memory>

#include "PageTestKit.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageDiagnose.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageProfinet.h"
#include "pages/PageSicherheit.h"
#include "support/MessageRecorder.h"

namespace pages_new_document_test {

namespace {

template <class Page>
void ExpectNewSetUnchanged(const char* what) {
    pagekit::PageFixture<Page> t;
    plat::MessageRecorder boxes;
    t.doc.OnNewDocument();
    const auto before = pagekit::SetSnapshot::Take();
    t.page.UpdatePage(1);
    t.page.UpdatePage(0);
    t.page.UpdatePage(1);
    t.page.UpdatePage(0);
    EXPECT_EQ(pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take()), std::vector<std::string>{}) << what;
}

}  // namespace

TEST(PagesNewDocument, LoadAndStoreLeaveANewSetAlone) {
    ExpectNewSetUnchanged<CPageAntriebsinfo>("Antriebsinfo");
    ExpectNewSetUnchanged<CPageProfinet>("Profinet");
    ExpectNewSetUnchanged<CPageDiagnose>("Diagnose");
    ExpectNewSetUnchanged<CPageGeraetezustand>("Geraetezustand");
    ExpectNewSetUnchanged<CPageEinstellungen>("Einstellungen");
    ExpectNewSetUnchanged<CPageSicherheit>("Sicherheit");
}

}  // namespace pages_new_document_test
