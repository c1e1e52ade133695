/*
 * Keeps one program-wide table of parameter pages, indexed by tab. The table is a function-local
 * static array of guarded pointers, built on first use with every entry empty. GetPage and SetPage
 * check the tab range before they touch it. InstallProgramPages fills the entries that are still
 * empty with the program's page objects. RefreshLivePage and other callers look pages up through
 * GetPage, so an entry that is empty or whose page was deleted reads as null.
 */
#include "pages/PageTable.h"

#include <QPointer>

#include "pages/PageAntriebsinfo.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageDiagnose.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageProfinet.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageSicherheit.h"
#include "pages/PageService.h"
#include "pages/PageSwOptionen.h"
#include "pages/ParDialog.h"

namespace {

// Guarded pointers: a page deleted with a parent window drops out of the table instead of
// dangling.
std::array<QPointer<CParDialog>, kPageCount>& Table() {
    // As a function-local static, the array is built on the first call, so no other file's static
    // initialisation can see it unbuilt.
    static std::array<QPointer<CParDialog>, kPageCount> table;
    return table;
}

}  // namespace

CParDialog* GetPage(int tab) {
    // Tab 13 or -1 gives null instead of indexing past the array.
    if (tab < 0 || tab >= kPageCount) return nullptr;
    return Table()[size_t(tab)].data();
}

CParDialog* SetPage(int tab, CParDialog* page) {
    // An out-of-range tab stores nothing and returns null, the same answer as an entry that was
    // empty.
    if (tab < 0 || tab >= kPageCount) return nullptr;
    // Read before the overwrite. It is null when the old page was already deleted.
    CParDialog* previous = Table()[size_t(tab)].data();
    Table()[size_t(tab)] = page;
    return previous;
}

void InstallProgramPages() {
    // The pages of the other tabs join the table as they are built.
    if (!GetPage(kTabAntriebsinfo)) SetPage(kTabAntriebsinfo, &PageAntriebsinfo());
    if (!GetPage(kTabEinstellungen)) SetPage(kTabEinstellungen, &PageEinstellungen());
    if (!GetPage(kTabSicherheit)) SetPage(kTabSicherheit, &PageSicherheit());
    if (!GetPage(kTabEinAusgaenge)) SetPage(kTabEinAusgaenge, &PageEinAusgaenge());
    if (!GetPage(kTabSwOptionen)) SetPage(kTabSwOptionen, &PageSwOptionen());
    if (!GetPage(kTabBusstatus)) SetPage(kTabBusstatus, &PageBusstatus());
    if (!GetPage(kTabProfinet)) SetPage(kTabProfinet, &PageProfinet());
    if (!GetPage(kTabBeobachten)) SetPage(kTabBeobachten, &PageBeobachten());
    if (!GetPage(kTabDiagnose)) SetPage(kTabDiagnose, &PageDiagnose());
    if (!GetPage(kTabGeraetezustand)) SetPage(kTabGeraetezustand, &PageGeraetezustand());
    if (!GetPage(kTabKurvenaufnahme)) SetPage(kTabKurvenaufnahme, &PageKurvenaufnahme());
    if (!GetPage(kTabService)) SetPage(kTabService, &PageService());
}

void ClearPages() {
    // Clearing a guarded pointer only nulls it and never deletes the page.
    for (auto& p : Table()) p.clear();
}

void RefreshLivePage(int tab) {
    // A page whose window does not exist yet gets no live reload.
    if (CParDialog* page = GetPage(tab); page && page->IsWindow()) page->RefreshLive();
}
