#pragma once
// The program's main window. For now an empty frame with the program's title; menus, status
// bar, splitter and views come with the commands that need them.

#include <QMainWindow>

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;
};
