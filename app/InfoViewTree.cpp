// CInfoView: the entries of the navigation tree. Group entries take their text from the
// control on the page (the string ids below name no string), so a language pack's page
// templates rename them too.

#include <QTreeWidgetItem>
#include <iterator>

#include "app/InfoView.h"
#include "app/TreeCtrlCh.h"
#include "pages/PageHost.h"
#include "pages/PageTable.h"

namespace {

struct PageEntry {
    int tab;
    unsigned titleId;  // the page's title id: the entry's value
    unsigned textId;   // the entry's text
    std::initializer_list<unsigned> groups;
};

// Pages with the control ids of their groups, in insertion order.
const PageEntry kEntries[] = {
    {0, 10000, 10000, {1458, 1455, 1456, 1457}},
    {1, 10001, 10001, {1459, 1634, 1388, 1387, 1348, 1460, 1461}},
    {2, 10002, 10002, {1463, 1464, 1638, 1465, 1466, 1728, 1467, 1142, 1639, 1441, 1468, 1469, 1470, 1471}},
    {3, 10003, 10003, {1233, 1472, 1474, 1471, 1477, 1473, 1475, 1476}},
    {4, 10004, 10004, {1481, 1584, 1482, 1483, 1728, 1484, 1485, 1486, 1528, 1610, 1609, 1612, 1509, 1641, 1642, 1586}},
    {5, 10009, 10654, {1487, 1488, 1489, 1490, 1200}},
    {6, 10535, 10535, {1479, 1480, 1412, 1497, 1498}},
    {7, 346, 346, {}},
    {8, 10010, 10656, {}},
    {9, 10005, 10655, {1491, 1228, 1229, 1492}},
    {10, 10006, 10006, {1494, 1495, 1496}},
    {11, 10007, 10007, {1499, 1500}},
    {12, 10008, 10008, {1502, 1503, 1504, 1505, 1422, 1506, 1508, 1507, 1527}},
};

}  // namespace

void CInfoView::BuildTree() {
    if (!GetTree()) return;
    const bool wasFromCode = m_bSelectingFromCode;
    m_bSelectingFromCode = true;
    for (const PageEntry& e : kEntries) {
        // The Service page is reachable only in service mode.
        if (e.tab == kTabService && !g_bServiceMode) continue;
        QTreeWidgetItem* page = InsertTreeItem(e.tab, e.titleId, e.textId, nullptr);
        for (unsigned group : e.groups) InsertTreeItem(e.tab, group, group, page);
    }
    m_bSelectingFromCode = wasFromCode;
}
