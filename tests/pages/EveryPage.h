/*
 * Lists every parameter page class with a name and hands each one, in turn, to a single visitor,
 * so that one test table can run over all pages. The visitor needs a templated call operator, as a
 * template lambda has, taking the page type as a template argument and the name as its argument.
 */
#pragma once
// Every parameter page, for the tests that run one table over all of them:
//     ForEveryPage([&]<class Page>(const char* name) { Runner<Page>(name).Run(figures); });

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

namespace pagekit {

// The page type cannot be deduced from the name argument, so each call names it explicitly, which
// needs the template keyword on the dependent call.
template <class Visit>
void ForEveryPage(Visit&& visit) {
    visit.template operator()<CPageAntriebsinfo>("Antriebsinfo");
    visit.template operator()<CPageEinstellungen>("Armatur");
    visit.template operator()<CPageEinAusgaenge>("Ein-/Ausgaenge");
    visit.template operator()<CPageSicherheit>("Sicherheit");
    visit.template operator()<CPageSonstiges>("Sonstiges");
    visit.template operator()<CPageSwOptionen>("SW-Funktionen");
    visit.template operator()<CPageBusstatus>("Feldbus");
    visit.template operator()<CPageProfinet>("PROFINET");
    visit.template operator()<CPageKurvenaufnahme>("M-Kurve");
    visit.template operator()<CPageBeobachten>("B+B");
    visit.template operator()<CPageDiagnose>("Diagnose");
    visit.template operator()<CPageGeraetezustand>("Geraetezustand");
    visit.template operator()<CPageService>("Service");
}

}  // namespace pagekit
