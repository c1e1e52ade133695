#pragma once
// The parameter pages by tab index. Every page is one program-wide object; the view creates
// and updates the pages it finds here. A tab whose page is not part of the program has no
// entry: the view skips it everywhere.

#include <array>

class CParDialog;

constexpr int kPageCount = 13;
// Tab indexes of the pages.
enum PageTab : int {
    kTabAntriebsinfo = 0,
    kTabEinstellungen = 1,
    kTabEinAusgaenge = 2,
    kTabSicherheit = 3,
    kTabSonstiges = 4,
    kTabSwOptionen = 5,
    kTabBusstatus = 6,
    kTabProfinet = 7,
    kTabKurvenaufnahme = 8,
    kTabBeobachten = 9,
    kTabDiagnose = 10,
    kTabGeraetezustand = 11,
    kTabService = 12,
};

// Order in which the view creates the pages, updates them, and re-creates them.
inline constexpr std::array<int, kPageCount> kPageCreateOrder = {0, 9, 10, 2, 1, 11, 3, 4, 5, 8, 6, 7, 12};
inline constexpr std::array<int, kPageCount> kPageUpdateOrder = {0, 1, 2, 3, 4, 9, 10, 11, 5, 8, 6, 12, 7};
inline constexpr std::array<int, kPageCount> kPageRebuildOrder = {0, 2, 9, 10, 1, 11, 4, 3, 5, 6, 7, 8, 12};

// The page of a tab; null outside 0..12 and for a tab without a page.
CParDialog* GetPage(int tab);
// Puts `page` into the table (tests put their own pages); returns the previous entry.
CParDialog* SetPage(int tab, CParDialog* page);
// Fills every empty entry with the program's page object of that tab. Needs the
// application object (the page objects are windows).
void InstallProgramPages();
// Empties the table (the page objects stay).
void ClearPages();
// The jobs' live reload of the page of `tab` (CParDialog::RefreshLive); a tab without a page
// or a page without a window is skipped.
void RefreshLivePage(int tab);
