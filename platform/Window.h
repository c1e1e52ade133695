#pragma once
// The program's main window, which owns every dialog built without a parent.

#include <QWidget>

namespace plat {

// The main window, or null before it exists (and in tests that have none).
QWidget* GetMainWnd();
// Set by the main window itself; the pointer is cleared automatically when it is destroyed.
void SetMainWnd(QWidget* window);

}  // namespace plat
