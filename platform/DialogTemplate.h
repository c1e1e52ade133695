#pragma once
// Dialog templates: Qt Designer files "dialogs/<template id>.ui" of the resource set (so a
// language pack can replace one), loaded at run time. Every control carries its numeric id in
// the int dynamic property "ctrlId", the root its template id. Static texts that are never
// looked up may all share the id -1.
//
// Our own control classes are made by the loader once registered by class name; the template
// names the class (as a Designer "custom widget") and the loader calls the factory.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace plat {

inline constexpr const char* kCtrlIdProperty = "ctrlId";
// The id shared by labels that code never addresses.
constexpr int IDC_STATIC = -1;

using ControlFactory = std::function<QWidget*(QWidget* parent)>;
// Makes `className` creatable from templates. A later registration of the same name wins.
void RegisterControlClass(const QString& className, ControlFactory factory);

// The file of a template: a folder set for tests first, then the resource set. Empty when
// there is none.
QString DialogTemplatePath(int templateId);
// Tests can add templates of their own; an empty folder removes the override.
void SetDialogTemplateFolder(const QString& folder);

// Loads a template file. With `rootContainer` the root element (usually a QDialog) is made as a
// plain QWidget, so it can be placed inside an existing dialog. Null (and *error set) on failure.
QWidget* LoadTemplateFile(const QString& path, QWidget* parent, bool rootContainer = false, QString* error = nullptr);

// The control with this id below `root` (root included); null when there is none.
QWidget* FindControl(const QWidget* root, int id);
// The id of a control, or `fallback` when it has none.
int ControlId(const QObject* control, int fallback = 0);

// Checks a template file without loading widgets: every widget has an int "ctrlId" (plain
// QWidget containers such as tab pages may go without), the root's id is `templateId`
// (when >= 0), no id other than IDC_STATIC appears twice. Returns the problems found.
QStringList CheckTemplateFile(const QString& path, int templateId = -1);

}  // namespace plat
