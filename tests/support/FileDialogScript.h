#pragma once
// Scripted answers to the file dialogs of the commands under test.

#include <QString>
#include <deque>
#include <vector>

#include "platform/FileDialog.h"

namespace plat {

// Records every request and answers from a script (empty = cancel once the script ran out).
// Installs itself on construction and restores the previous presenter on destruction.
class FileDialogScript : public FileDialogPresenter {
public:
    FileDialogScript();
    ~FileDialogScript() override;
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    QString Run(const FileDialogRequest& request) override;
    QString RunChoosingFilter(const FileDialogRequest& request, int* chosenFilter) override;
    // `filterIndex` -1: the user leaves the filter the dialog started with.
    void QueueAnswer(const QString& path, int filterIndex = -1) { m_answers.push_back({path, filterIndex}); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    FileDialogPresenter* m_previous = nullptr;
    struct Answer {
        QString path;
        int filterIndex;
    };
    std::deque<Answer> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

}  // namespace plat
