#pragma once
// File open and save dialogs through one replaceable presenter, so that commands that ask
// for a file run in tests with scripted answers.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace plat {

struct FileDialogRequest {
    bool save = false;      // save dialog (asks before replacing), else open (file must exist)
    QString title;          // empty: the standard title
    QString folder;         // initial folder
    QString fileName;       // initial file name
    QStringList filters;    // "Name (*.ext)" entries; the first is selected
    QString defaultSuffix;  // added to a typed name without extension ("ste")
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // The chosen path, or empty when cancelled.
    virtual QString Run(const FileDialogRequest& request) = 0;
};

FileDialogPresenter* GetFileDialogPresenter();
// Sets the presenter (nullptr restores the Qt dialog) and returns the previous one.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

// Shows the dialog; empty when cancelled.
QString RunFileDialog(const FileDialogRequest& request);

// Records every request and answers from a script (empty = cancel once the script ran out).
// Installs itself on construction and restores the previous presenter on destruction.
class FileDialogScript : public FileDialogPresenter {
public:
    FileDialogScript();
    ~FileDialogScript() override;
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    QString Run(const FileDialogRequest& request) override;
    void QueueAnswer(const QString& path) { m_answers.push_back(path); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    FileDialogPresenter* m_previous = nullptr;
    std::deque<QString> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

}  // namespace plat
