#pragma once
// Menus, accelerator tables and toolbars as resources by id, from the active resource set
// (the language pack's when it holds the file, else the German one):
//
//   menus/<id>.menu     POPUP "text" ... END blocks, MENUITEM <id> "text", MENUITEM SEPARATOR
//   menus/<id>.accel    one "<keys> <id>" per line, keys in Qt's portable form ("Ctrl+O", "Shift+F6")
//   menus/<id>.toolbar  one "<id> "tool tip"" per line, 0 for a separator; the button image is
//                       images/toolbar/<id>.xpm (or .png)
//
// "#" starts a comment line. In quoted texts "\t" is a tab (what follows is shown as the key
// hint), "\"" a quote and "\\" a backslash; "&" marks the mnemonic.

#include <QIcon>
#include <QString>
#include <vector>

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace plat {

class CommandRouter;

struct MenuItem {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    unsigned id = 0;
    QString text;
    std::vector<MenuItem> children;  // for Popup
};

struct Accelerator {
    QString keys;
    unsigned id = 0;
};

struct ToolbarButton {
    unsigned id = 0;  // 0: separator
    QString tip;
};

// Parsers; on a syntax error they return what was read so far and set *error.
std::vector<MenuItem> ParseMenu(const QString& text, QString* error = nullptr);
std::vector<Accelerator> ParseAccelerators(const QString& text, QString* error = nullptr);
std::vector<ToolbarButton> ParseToolbar(const QString& text, QString* error = nullptr);

// Resources by id; empty when the resource set has none.
std::vector<MenuItem> LoadMenuResource(unsigned id);
std::vector<Accelerator> LoadAcceleratorResource(unsigned id);
std::vector<ToolbarButton> LoadToolbarResource(unsigned id);
QIcon LoadToolbarIcon(unsigned commandId);

// Fills a popup with the items (their actions come from the router; the item text becomes
// the action's text).
void FillMenu(QMenu* menu, const std::vector<MenuItem>& items, CommandRouter& router);
// Replaces the bar's content by one popup per top-level item.
void FillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& items, CommandRouter& router);
// The id of the first command item of a popup (searching nested popups), 0 when there is none.
unsigned FirstCommandId(const QMenu* popup);
// Replaces the toolbar's content.
void FillToolBar(QToolBar* bar, const std::vector<ToolbarButton>& buttons, CommandRouter& router);

}  // namespace plat
