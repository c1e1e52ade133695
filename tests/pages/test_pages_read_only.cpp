// Fields the user cannot change look it on every page: a read-only edit has the grey face of
// the page instead of the white of an edit field and takes no typing focus; an edit that
// becomes editable (the tag field when the navigation pane is hidden) gets both back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "PageTestKit.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageDiagnose.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageHost.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageProfinet.h"
#include "pages/PageService.h"
#include "pages/PageSicherheit.h"
#include "pages/PageSonstiges.h"
#include "pages/PageSwOptionen.h"

namespace pages_read_only_test {

namespace {

// Both signs are required: an edit painted with the page's face that still takes focus, or one
// that takes no focus but keeps a white field, counts as editable.
bool LooksReadOnly(const QWidget* w) {
    return w->focusPolicy() == Qt::NoFocus &&
           w->palette().color(QPalette::Base) == w->palette().color(QPalette::Window);
}

// Sets isEdit only for a line, rich-text or plain-text edit; any other widget gives false with
// isEdit false, so callers must check isEdit before reading the result.
bool IsReadOnly(const QWidget* w, bool* isEdit) {
    *isEdit = true;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->isReadOnly();
    *isEdit = false;
    return false;
}

// Counts the read-only edits of the loaded page and fails for each that looks editable.
template <class Page>
int CheckReadOnlyLook(const char* fixture) {
    pagekit::PageFixture<Page> t;
    t.Load(fixture);
    int readOnly = 0;
    for (QWidget* w : t.page.TemplateRoot()->template findChildren<QWidget*>()) {
        bool isEdit = false;
        const bool ro = IsReadOnly(w, &isEdit);
        // Non-edits are skipped, and so is an edit whose parent is a combo box, so the combo's
        // inner line edit is judged neither way.
        if (!isEdit || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (ro) {
            ++readOnly;
            EXPECT_TRUE(LooksReadOnly(w)) << "page " << t.page.GetTemplateId() << ": read-only edit "
                                          << w->objectName().toStdString() << " looks editable";
        } else {
            // An editable edit is checked only for taking focus; its colours are not compared.
            EXPECT_NE(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
        }
    }
    // The caller sums these counts, so a page on which no read-only edit was found still shows up
    // in the total.
    return readOnly;
}

// A page host whose explorer mode the test switches; 1 stands for the navigation pane carrying the
// tag.
class ExplorerHost : public PageHost {
public:
    int IsExplorerMode() const override { return explorer; }
    int explorer = 1;
};

}  // namespace

TEST(PagesReadOnly, EveryReadOnlyEditLooksReadOnly) {
    int total = 0;
    total += CheckReadOnlyLook<CPageAntriebsinfo>("hart-3.15");
    total += CheckReadOnlyLook<CPageEinstellungen>("valve-A-gearbox1-3.18");
    total += CheckReadOnlyLook<CPageEinAusgaenge>("basic-older-2.14");
    total += CheckReadOnlyLook<CPageSicherheit>("hart-3.15");
    total += CheckReadOnlyLook<CPageSonstiges>("basic-older-2.14");
    total += CheckReadOnlyLook<CPageSwOptionen>("advanced-3.18-profibus2-analog");
    total += CheckReadOnlyLook<CPageBusstatus>("advanced-3.18-profibus2-analog");
    total += CheckReadOnlyLook<CPageProfinet>("profinet-3.17-s2");
    total += CheckReadOnlyLook<CPageKurvenaufnahme>("hart-3.15");
    total += CheckReadOnlyLook<CPageBeobachten>("hart-3.15");
    total += CheckReadOnlyLook<CPageDiagnose>("hart-3.15");
    total += CheckReadOnlyLook<CPageGeraetezustand>("hart-3.15");
    total += CheckReadOnlyLook<CPageService>("advanced-3.18-profibus2-analog");
    // A lower bound on the sum keeps the test from passing with nothing checked, for example when
    // no edit on any page reports itself read-only.
    EXPECT_GT(total, 80);
}

TEST(PagesReadOnly, TagFieldIsReadOnlyWhileTheNavigationPaneCarriesTheTag) {
    ExplorerHost host;
    PageHost* previous = GetPageHost();
    // The fake host must be installed before the page loads, because the tag field's state is
    // decided from the host's explorer mode.
    SetPageHost(&host);
    {
        pagekit::PageFixture<CPageAntriebsinfo> t;
        t.Load("hart-3.15");
        QWidget* tag = t.page.GetDlgItem(CPageAntriebsinfo::IDC_TAG);
        EXPECT_TRUE(LooksReadOnly(tag));
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_antriebsinfo_read_only"));
        host.explorer = 0;
        // Loading the page again makes it read the changed mode, which must give the tag field its
        // edit look and typing focus back.
        t.page.UpdatePage(1);
        EXPECT_FALSE(LooksReadOnly(tag));
        EXPECT_NE(tag->focusPolicy(), Qt::NoFocus);
    }
    // The inner block destroys the page before the previous host is put back, so the page never
    // outlives the fake host it was made with.
    SetPageHost(previous);
}

TEST(PagesReadOnly, DiagnoseAndServiceScreenshots) {
    {
        // These pages are only photographed; the block ends the first fixture before the second
        // one is made.
        pagekit::PageFixture<CPageDiagnose> t;
        t.Load("hart-3.15");
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_diagnose_read_only"));
    }
    pagekit::PageFixture<CPageService> t;
    t.Load("advanced-3.18-profibus2-analog");
    pagekit::SaveScreenshot(t.page, QStringLiteral("page_service_read_only"));
}

}  // namespace pages_read_only_test
