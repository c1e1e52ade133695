#pragma once
// The most-recently-used file list: newest first, no duplicates (paths compared
// case-sensitively after cleaning), kept in the settings as "Recent File List/File1" ...
// "File<n>". Menus show the entries as commands firstId, firstId + 1, ...

#include <QString>
#include <QStringList>

class QMenu;

namespace plat {

class CommandRouter;

class RecentFileList {
public:
    explicit RecentFileList(int size = 4, unsigned firstId = 57616);

    int GetSize() const { return m_nSize; }
    unsigned FirstId() const { return m_nFirstId; }
    const QStringList& Entries() const { return m_entries; }
    QString Entry(int index) const { return index >= 0 && index < m_entries.size() ? m_entries[index] : QString(); }

    void ReadList();
    void WriteList() const;
    void Add(const QString& path);
    void Remove(int index);

    // Paths longer than this are shown with their middle left out.
    static constexpr int kMaxMenuPathChars = 60;

    // The text a menu shows for entry i: "&1 " + path, ampersands doubled; a path longer
    // than kMaxMenuPathChars keeps its beginning and its file name, with "…" between.
    QString MenuText(int index) const;
    // Puts the entries into `menu` in place of the action with id firstId (and of earlier
    // entries); with an empty list the placeholder stays, disabled, with `emptyText`.
    void UpdateMenu(QMenu* menu, CommandRouter& router, const QString& emptyText) const;

private:
    int m_nSize;
    unsigned m_nFirstId;
    QStringList m_entries;
};

}  // namespace plat
