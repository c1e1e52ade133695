#pragma once
// The program's main window, which owns every dialog built without a parent.

#include <QPixmap>
#include <QWidget>

namespace plat {

// The main window, or null before it exists (and in tests that have none).
QWidget* GetMainWnd();
// Set by the main window itself; the pointer is cleared automatically when it is destroyed.
void SetMainWnd(QWidget* window);

// A bitmap resource by id ("images/<id>.png" of the active resource set); null when missing.
QPixmap LoadBitmapResource(unsigned id);

}  // namespace plat
