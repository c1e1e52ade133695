/*
 * Reads menu, accelerator and toolbar descriptions from resource text files and turns them into Qt
 * menus and toolbars. Each parser tokenizes its text line by line and stops at the first bad line,
 * reporting it through the optional error string and returning what was parsed up to that point.
 * ParseMenu builds its tree with a stack of pointers to the popups still open. The Fill functions
 * then fetch each command's QAction from the CommandRouter by id and set its text, icon or tip.
 */
#include "platform/MenuResource.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "platform/CommandRouter.h"
#include "platform/Strings.h"

namespace plat {
namespace {

// A line split into words; a quoted word keeps its blanks and has its escapes resolved.
bool Tokenize(QStringView line, QStringList& words) {
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        // A # outside a quoted word starts a comment that runs to the end of the line.
        if (line[i] == u'#') break;
        QString word;
        if (line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const QChar c = line[i++];
                if (c == u'"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, except t, which becomes a tab; so
                // \" yields a quote without closing the word.
                if (c == u'\\' && i < line.size()) {
                    const QChar n = line[i++];
                    word += n == u't' ? QChar(u'\t') : n;
                } else {
                    word += c;
                }
            }
            // A quote left open at the end of the line fails the whole line.
            if (!closed) return false;
        } else {
            while (i < line.size() && !line[i].isSpace()) word += line[i++];
        }
        // An empty quoted word "" still yields a word, just an empty one.
        words.push_back(word);
    }
    return true;
}

bool ParseId(const QString& word, unsigned& id) {
    bool ok = false;
    id = word.toUInt(&ok);
    // Only non-negative whole numbers up to 0xFFFF pass; each caller decides whether 0 is allowed.
    return ok && id <= 0xFFFF;
}

void SetError(QString* error, int lineNo, const QString& what) {
    // Only the first error is kept, so the line reported is the one where parsing stopped.
    if (error && error->isEmpty()) *error = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
}

QString ReadResourceText(const QString& relative) {
    const QString path = ResourcePath(relative);
    // A missing path or an unreadable file gives empty text, which each parser turns into an empty
    // list without error.
    if (path.isEmpty()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

std::vector<MenuItem> ParseMenu(const QString& text, QString* error) {
    std::vector<MenuItem> top;
    // These pointers stay valid because a popup's parent vector gets no further entries until that
    // popup's END pops it from the stack.
    std::vector<MenuItem*> stack;  // open popups
    const auto lines = QStringView(text).split(u'\n');
    int lineNo = 0;
    for (QStringView line : lines) {
        ++lineNo;
        QStringList w;
        if (!Tokenize(line, w)) {
            SetError(error, lineNo, QStringLiteral("unterminated text"));
            return top;
        }
        if (w.isEmpty()) continue;
        std::vector<MenuItem>& into = stack.empty() ? top : stack.back()->children;
        // Keywords are case-insensitive, while quoted texts keep their case.
        const QString key = w[0].toUpper();
        if (key == u"POPUP" && w.size() == 2) {
            MenuItem popup;
            popup.kind = MenuItem::Popup;
            popup.text = w[1];
            into.push_back(std::move(popup));
            stack.push_back(&into.back());
        } else if (key == u"END" && w.size() == 1) {
            if (stack.empty()) {
                SetError(error, lineNo, QStringLiteral("END without POPUP"));
                return top;
            }
            stack.pop_back();
        } else if (key == u"MENUITEM" && w.size() == 2 && w[1].toUpper() == u"SEPARATOR") {
            MenuItem sep;
            sep.kind = MenuItem::Separator;
            into.push_back(sep);
        } else if (key == u"MENUITEM" && w.size() == 3) {
            MenuItem item;
            // Id 0 is refused for menu commands, whereas in toolbars it marks a separator.
            if (!ParseId(w[1], item.id) || item.id == 0) {
                SetError(error, lineNo, QStringLiteral("bad command id"));
                return top;
            }
            item.text = w[2];
            into.push_back(std::move(item));
        } else {
            SetError(error, lineNo, QStringLiteral("unknown statement"));
            return top;
        }
    }
    // An unclosed popup is reported, but the tree built so far is still returned.
    if (!stack.empty()) SetError(error, lineNo, QStringLiteral("POPUP without END"));
    return top;
}

std::vector<Accelerator> ParseAccelerators(const QString& text, QString* error) {
    std::vector<Accelerator> out;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        QStringList w;
        if (!Tokenize(line, w)) {
            SetError(error, lineNo, QStringLiteral("unterminated text"));
            return out;
        }
        if (w.isEmpty()) continue;
        Accelerator a;
        if (w.size() != 2 || !ParseId(w[1], a.id) || a.id == 0) {
            SetError(error, lineNo, QStringLiteral("expected <keys> <id>"));
            return out;
        }
        // The key text is kept as written and is not checked here.
        a.keys = w[0];
        out.push_back(a);
    }
    return out;
}

std::vector<ToolbarButton> ParseToolbar(const QString& text, QString* error) {
    std::vector<ToolbarButton> out;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        QStringList w;
        if (!Tokenize(line, w)) {
            SetError(error, lineNo, QStringLiteral("unterminated text"));
            return out;
        }
        if (w.isEmpty()) continue;
        ToolbarButton b;
        // Unlike menu commands and accelerators, id 0 is accepted here, because FillToolBar treats
        // it as a gap.
        if (w.size() > 2 || !ParseId(w[0], b.id)) {
            SetError(error, lineNo, QStringLiteral("expected <id> [\"tip\"]"));
            return out;
        }
        if (w.size() == 2) b.tip = w[1];
        out.push_back(b);
    }
    return out;
}

std::vector<MenuItem> LoadMenuResource(unsigned id) {
    return ParseMenu(ReadResourceText(QStringLiteral("menus/%1.menu").arg(id)));
}

std::vector<Accelerator> LoadAcceleratorResource(unsigned id) {
    return ParseAccelerators(ReadResourceText(QStringLiteral("menus/%1.accel").arg(id)));
}

std::vector<ToolbarButton> LoadToolbarResource(unsigned id) {
    return ParseToolbar(ReadResourceText(QStringLiteral("menus/%1.toolbar").arg(id)));
}

QIcon LoadToolbarIcon(unsigned commandId) {
    // XPM is tried before PNG, and the first one that ResourcePath finds is used.
    for (const char* ext : {"xpm", "png"}) {
        const QString path =
            ResourcePath(QStringLiteral("images/toolbar/%1.%2").arg(commandId).arg(QLatin1String(ext)));
        if (!path.isEmpty()) return QIcon(path);
    }
    return {};
}

void FillMenu(QMenu* menu, const std::vector<MenuItem>& items, CommandRouter& router) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Popup: {
                QMenu* sub = menu->addMenu(item.text);
                FillMenu(sub, item.children, router);
                break;
            }
            case MenuItem::Command: {
                // The router supplies the action for the id; the menu only sets its text and adds
                // it.
                QAction* a = router.Action(item.id);
                a->setText(item.text);
                menu->addAction(a);
                break;
            }
        }
    }
}

void FillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& items, CommandRouter& router) {
    // Clearing first makes a refill replace the bar's contents instead of appending to them.
    bar->clear();
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Popup) {
            QMenu* popup = bar->addMenu(item.text);
            FillMenu(popup, item.children, router);
        } else if (item.kind == MenuItem::Command) {
            QAction* a = router.Action(item.id);
            a->setText(item.text);
            bar->addAction(a);
        }
    }
}

unsigned FirstCommandId(const QMenu* popup) {
    if (!popup) return 0;
    for (QAction* a : popup->actions()) {
        if (a->isSeparator()) continue;
        // The first non-separator entry decides: a submenu answers through its own first command,
        // and a plain entry gives its data as an unsigned, which is 0 when it holds none.
        if (a->menu()) return FirstCommandId(a->menu());
        return a->data().toUInt();
    }
    return 0;
}

void FillToolBar(QToolBar* bar, const std::vector<ToolbarButton>& buttons, CommandRouter& router) {
    bar->clear();
    // The resource spaces its groups with runs of separators; one line between two groups is
    // the gap, more only draw empty lines.
    bool gap = false;
    for (const ToolbarButton& b : buttons) {
        if (b.id == 0) {
            // A separator before any button is dropped, and a run of separators still produces a
            // single gap.
            gap = !bar->actions().isEmpty();
            continue;
        }
        if (gap) bar->addSeparator();
        gap = false;
        QAction* a = router.Action(b.id);
        // An icon already on the action is kept, so the file lookup happens only for actions
        // without one.
        if (a->icon().isNull()) a->setIcon(LoadToolbarIcon(b.id));
        // Without a tip, the action text is used with its & markers removed and anything after a
        // tab cut off, so "&Save\tCtrl+S" becomes "Save".
        a->setToolTip(b.tip.isEmpty() ? QString(a->text()).remove(u'&').section(u'\t', 0, 0) : b.tip);
        bar->addAction(a);
    }
}

}  // namespace plat
