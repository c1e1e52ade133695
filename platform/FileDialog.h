#pragma once
// File open and save dialogs through one replaceable presenter, so that commands that ask
// for a file run in tests with scripted answers.

#include <QString>
#include <QStringList>

namespace plat {

struct FileDialogRequest {
    bool save = false;               // save dialog (asks before replacing), else open (file must exist)
    QString title;                   // empty: the standard title
    QString folder;                  // initial folder
    QString fileName;                // initial file name
    QStringList filters;             // "Name (*.ext)" entries
    int filterIndex = 0;             // the entry selected at the start (out of range: the first)
    bool filtersIgnoreCase = false;  // "VQN*.bin" also shows "vqn_v305.BIN"
    QString defaultSuffix;           // added to a typed name without extension ("ste")
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // The chosen path, or empty when cancelled.
    virtual QString Run(const FileDialogRequest& request) = 0;
    // The same, also telling which filter was in force when the user accepted.
    virtual QString RunChoosingFilter(const FileDialogRequest& request, int* chosenFilter) {
        if (chosenFilter) *chosenFilter = request.filterIndex;
        return Run(request);
    }
};

FileDialogPresenter* GetFileDialogPresenter();
// Sets the presenter (nullptr restores the Qt dialog) and returns the previous one.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

// Shows the dialog; empty when cancelled. `chosenFilter` receives the index of the filter in
// force when the user accepted.
QString RunFileDialog(const FileDialogRequest& request, int* chosenFilter = nullptr);

}  // namespace plat
