/*
 * Provides the Qt file dialog as the default presenter, plus a process-wide slot that can replace
 * it. RunFileDialog always goes through whatever presenter GetFileDialogPresenter returns at the
 * time.
 */
#include "platform/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <algorithm>

#include "platform/Window.h"

namespace plat {
namespace {

class QtFileDialog : public FileDialogPresenter {
public:
    QString Run(const FileDialogRequest& r) override { return RunChoosingFilter(r, nullptr); }
    QString RunChoosingFilter(const FileDialogRequest& r, int* chosenFilter) override {
        QFileDialog dlg(GetMainWnd(), r.title);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A folder that doesn't exist is ignored, leaving the dialog in its own starting
        // directory.
        if (!r.folder.isEmpty() && QDir(r.folder).exists()) dlg.setDirectory(r.folder);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (r.filtersIgnoreCase) {
            // Native dialogs match patterns by exact case; ours is told not to.
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            // Only the case-sensitivity flag is cleared; the dialog's other filter bits are kept.
            dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
        }
        if (!r.filters.isEmpty()) {
            dlg.setNameFilters(r.filters);
            // QStringList::value falls back to the first filter for an out-of-range index.
            dlg.selectNameFilter(r.filters.value(r.filterIndex, r.filters.front()));
        }
        if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        // indexOf gives -1 when the accepted filter is not among the request's, and that is
        // clamped to 0.
        if (chosenFilter) *chosenFilter = std::max<int>(0, int(r.filters.indexOf(dlg.selectedNameFilter())));
        return dlg.selectedFiles().front();
    }
};

FileDialogPresenter*& Current() {
    // The slot is null until a presenter is installed, and it does not own what it points to.
    static FileDialogPresenter* p = nullptr;
    return p;
}

}  // namespace

FileDialogPresenter* GetFileDialogPresenter() {
    static QtFileDialog standard;
    // The standard dialog is a function-local static, created on first use and returned whenever
    // no replacement is set.
    return Current() ? Current() : &standard;
}

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter) {
    FileDialogPresenter* previous = Current();
    Current() = presenter;
    return previous;
}

QString RunFileDialog(const FileDialogRequest& request, int* chosenFilter) {
    return GetFileDialogPresenter()->RunChoosingFilter(request, chosenFilter);
}

}  // namespace plat
