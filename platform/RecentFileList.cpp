#include "platform/RecentFileList.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "platform/CommandRouter.h"
#include "platform/Settings.h"

namespace plat {
namespace {

QString KeyOf(int index) {
    return QStringLiteral("Recent File List/File%1").arg(index + 1);
}

QString Clean(const QString& path) {
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

// Never splits a surrogate pair: a cut inside one moves to the pair's start.
qsizetype SafeCut(const QString& s, qsizetype at) {
    return at > 0 && at < s.size() && s[at].isLowSurrogate() ? at - 1 : at;
}

// A path longer than `limit` characters with its middle left out ("…"), keeping its
// beginning and, where it fits, the whole file name.
QString ElidePath(const QString& path, qsizetype limit) {
    if (path.size() <= limit) return path;
    const QChar ellipsis(0x2026);
    const qsizetype sep = path.lastIndexOf(QDir::separator());
    qsizetype tail = sep >= 0 ? path.size() - sep : 0;  // the separator and the name
    if (tail == 0 || tail > limit * 2 / 3) tail = limit / 2;
    qsizetype tailStart = path.size() - tail;
    if (path[tailStart].isLowSurrogate()) ++tailStart;
    const qsizetype head = SafeCut(path, limit - 1 - (path.size() - tailStart));
    return path.left(head) + ellipsis + path.mid(tailStart);
}

}  // namespace

RecentFileList::RecentFileList(int size, unsigned firstId) : m_nSize(size), m_nFirstId(firstId) {}

void RecentFileList::ReadList() {
    m_entries.clear();
    auto settings = OpenSettingsForReading(nullptr, false);
    if (!settings) return;
    for (int i = 0; i < m_nSize; ++i) {
        const QString path = settings->value(KeyOf(i)).toString();
        if (!path.isEmpty() && !m_entries.contains(path)) m_entries.push_back(path);
    }
}

void RecentFileList::WriteList() const {
    auto settings = OpenSettings(true);
    if (!settings) return;
    for (int i = 0; i < m_nSize; ++i) {
        if (i < m_entries.size())
            settings->setValue(KeyOf(i), m_entries[i]);
        else
            settings->remove(KeyOf(i));
    }
    settings->sync();
}

void RecentFileList::Add(const QString& path) {
    const QString clean = Clean(path);
    if (clean.isEmpty()) return;
    m_entries.removeAll(clean);
    m_entries.push_front(clean);
    while (m_entries.size() > m_nSize) m_entries.pop_back();
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < m_entries.size()) m_entries.removeAt(index);
}

QString RecentFileList::MenuText(int index) const {
    // A very long path would make the menu as wide as the screen.
    QString shown = ElidePath(QDir::toNativeSeparators(Entry(index)), kMaxMenuPathChars);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

void RecentFileList::UpdateMenu(QMenu* menu, CommandRouter& router, const QString& emptyText) const {
    if (!menu) return;
    // Find where the list sits: the first action of the id range.
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions()) {
        const unsigned id = a->data().toUInt();
        if (id >= m_nFirstId && id < m_nFirstId + static_cast<unsigned>(m_nSize)) {
            if (!anchor) anchor = a;
        }
    }
    if (!anchor) return;
    // Remove the old entries, keeping the action after them as insertion point.
    const auto actions = menu->actions();
    const qsizetype at = actions.indexOf(anchor);
    QAction* before = nullptr;
    for (qsizetype i = at; i < actions.size(); ++i) {
        const unsigned id = actions[i]->data().toUInt();
        if (id >= m_nFirstId && id < m_nFirstId + static_cast<unsigned>(m_nSize)) {
            menu->removeAction(actions[i]);
        } else {
            before = actions[i];
            break;
        }
    }
    if (m_entries.isEmpty()) {
        QAction* placeholder = router.Action(m_nFirstId);
        placeholder->setText(emptyText);
        menu->insertAction(before, placeholder);
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        QAction* a = router.Action(m_nFirstId + static_cast<unsigned>(i));
        a->setText(MenuText(i));
        menu->insertAction(before, a);
    }
}

}  // namespace plat
