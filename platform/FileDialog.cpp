#include "platform/FileDialog.h"

#include <QDir>
#include <QFileDialog>

#include "platform/Window.h"

namespace plat {
namespace {

class QtFileDialog : public FileDialogPresenter {
public:
    QString Run(const FileDialogRequest& r) override {
        QFileDialog dlg(GetMainWnd(), r.title);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!r.folder.isEmpty() && QDir(r.folder).exists()) dlg.setDirectory(r.folder);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (!r.filters.isEmpty()) dlg.setNameFilters(r.filters);
        if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        return dlg.selectedFiles().front();
    }
};

FileDialogPresenter*& Current() {
    static FileDialogPresenter* p = nullptr;
    return p;
}

}  // namespace

FileDialogPresenter* GetFileDialogPresenter() {
    static QtFileDialog standard;
    return Current() ? Current() : &standard;
}

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter) {
    FileDialogPresenter* previous = Current();
    Current() = presenter;
    return previous;
}

QString RunFileDialog(const FileDialogRequest& request) {
    return GetFileDialogPresenter()->Run(request);
}

FileDialogScript::FileDialogScript() {
    m_previous = SetFileDialogPresenter(this);
}

FileDialogScript::~FileDialogScript() {
    SetFileDialogPresenter(m_previous);
}

QString FileDialogScript::Run(const FileDialogRequest& request) {
    m_requests.push_back(request);
    if (m_answers.empty()) return {};
    QString answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace plat
