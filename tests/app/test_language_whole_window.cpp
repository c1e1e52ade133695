// A language switch leaves no text of the main window in the old language where the new pack
// has the text: a pack that translates every string and menu of the program (each text marked
// "[en]") is switched to, and every text the window shows is compared with the German tables.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <set>

#include "LanguageTestSupport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/OwnStatusBar.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "platform/Shell.h"
#include "support/DocumentOpenRecorder.h"

namespace language_whole_window_test {

namespace {

QString ReadResource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// How a text is compared: without the mnemonic mark, the accelerator part and outer blanks.
QString Plain(QString text) {
    text = text.section(u'\t', 0, 0);
    text.remove(u'&');
    return text.trimmed();
}

// Every string table and menu of the German set, each text marked as translated.
std::map<QString, QString> MarkedPack() {
    std::map<QString, QString> files;
    for (QDirIterator it(QStringLiteral(":/de/strings"), {QStringLiteral("*.txt")}); it.hasNext();) {
        const QString path = it.next();
        QString out;
        for (const QString& line : ReadResource(path).split(u'\n')) {
            const qsizetype tab = line.indexOf(u'\t');
            out += (line.startsWith(u'#') || tab <= 0) ? line : line.left(tab + 1) + "[en]" + line.mid(tab + 1);
            out += u'\n';
        }
        files[QStringLiteral("strings/") + QFileInfo(path).fileName()] = out;
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (const char* menu : {"menus/128.menu", "menus/32827.menu", "menus/128.toolbar"}) {
        QString text = ReadResource(QStringLiteral(":/de/") + menu);
        text.replace(quoted, QStringLiteral("\"[en]\\1\""));
        files[QString::fromLatin1(menu)] = text;
    }
    files[QStringLiteral("menus/128.accel")] = ReadResource(QStringLiteral(":/de/menus/128.accel"));
    return files;
}

// The German texts a complete pack replaces: every string and menu text, less those that
// dialog templates (which the pack does not bring) also show.
std::set<QString> GermanOnlyInTables() {
    std::set<QString> texts;
    for (QDirIterator it(QStringLiteral(":/de/strings"), {QStringLiteral("*.txt")}); it.hasNext();) {
        for (const QString& line : ReadResource(it.next()).split(u'\n')) {
            const qsizetype tab = line.indexOf(u'\t');
            if (line.startsWith(u'#') || tab <= 0) continue;
            texts.insert(Plain(line.mid(tab + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"))));
        }
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (const char* menu : {"menus/128.menu", "menus/32827.menu", "menus/128.toolbar"}) {
        auto matches = quoted.globalMatch(ReadResource(QStringLiteral(":/de/") + menu));
        while (matches.hasNext()) texts.insert(Plain(matches.next().captured(1)));
    }
    static const QRegularExpression uiText(QStringLiteral("<string>([^<]*)</string>"));
    for (QDirIterator it(QStringLiteral(":/de/dialogs"), {QStringLiteral("*.ui")}); it.hasNext();) {
        auto matches = uiText.globalMatch(ReadResource(it.next()));
        while (matches.hasNext()) texts.erase(Plain(matches.next().captured(1)));
    }
    // Texts that are no words of a language.
    static const QRegularExpression word(QStringLiteral("[A-Za-zÄÖÜäöüß]{2}"));
    for (auto it = texts.begin(); it != texts.end();) it = word.match(*it).hasMatch() ? std::next(it) : texts.erase(it);
    return texts;
}

void CollectMenu(const QMenu* menu, QStringList& out) {
    out << menu->title();
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu())
            CollectMenu(a->menu(), out);
        else
            out << a->text();
    }
}

void CollectTree(const QTreeWidgetItem* item, QStringList& out) {
    out << item->text(0);
    for (int i = 0; i < item->childCount(); ++i) CollectTree(item->child(i), out);
}

// Every text the main window shows, with where it was found.
QList<QPair<QString, QString>> WindowTexts(CMainFrame& frame) {
    QList<QPair<QString, QString>> found;
    const auto add = [&found](const QString& where, const QStringList& texts) {
        for (const QString& t : texts) found << qMakePair(where, t);
    };
    add("title", {frame.windowTitle()});
    QStringList menus;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu()) CollectMenu(a->menu(), menus);
    add("menu", menus);
    QStringList tips;
    for (QAction* a : frame.GetToolBar()->actions()) tips << a->toolTip();
    add("toolbar", tips);
    QStringList status{frame.GetStatusBar()->currentMessage()};
    for (int i = 0; i < frame.GetStatusBar()->GetCount(); ++i) status << frame.GetStatusBar()->GetPaneText(i);
    add("status bar", status);
    for (QTreeWidget* tree : frame.findChildren<QTreeWidget*>()) {
        QStringList items;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) CollectTree(tree->topLevelItem(i), items);
        add("tree", items);
    }
    for (QTabBar* tabs : frame.findChildren<QTabBar*>()) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
        add("tab", titles);
    }
    for (QWidget* w : frame.findChildren<QWidget*>()) {
        const QString where = QStringLiteral("control ") + w->objectName();
        if (auto* l = qobject_cast<QLabel*>(w))
            add(where, {l->text()});
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(where, {b->text()});
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(where, {g->title()});
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(where, {c->itemText(i)});
    }
    return found;
}

class LanguageWholeWindow : public testing_support::FrameLanguageFixture {
protected:
    void SetUp() override {
        FrameLanguageFixture::SetUp();
        ASSERT_TRUE(testing_support::BuildLanguagePack(m_packs.path(), QStringLiteral("ENG"), MarkedPack()));
    }
};

}  // namespace

TEST_F(LanguageWholeWindow, EveryTextThePackHoldsIsSwitched) {
    const std::set<QString> german = GermanOnlyInTables();
    ASSERT_GT(german.size(), 500u);
    plat::DocumentOpenRecorder manuals;
    CMainFrame frame;
    frame.show();
    // Every page once, so each has its texts.
    QTabBar* tabs = frame.GetParView()->GetTabCtrl();
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) tabs->setCurrentIndex(page);

    // The comparison sees the window's texts: in German many of them come from the tables.
    int germanBefore = 0;
    for (const auto& [where, text] : WindowTexts(frame)) germanBefore += german.count(Plain(text)) ? 1 : 0;
    EXPECT_GT(germanBefore, 100);

    ASSERT_TRUE(frame.Router().Execute(ID_LANG_ENGLISH));
    ASSERT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    QStringList left;
    int marked = 0;
    const auto texts = WindowTexts(frame);
    for (const auto& [where, text] : texts) {
        if (text.contains(QStringLiteral("[en]"))) ++marked;
        if (german.count(Plain(text))) left << where + ": " + text;
    }
    EXPECT_GT(marked, 100);
    EXPECT_TRUE(left.isEmpty()) << "still German:\n  " << left.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace language_whole_window_test
