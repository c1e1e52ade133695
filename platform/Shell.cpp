/*
 * Opens a document with the desktop's default handler, unless a DocumentOpener has been installed;
 * that opener then receives every path instead.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace plat {
namespace {

DocumentOpener*& CurrentOpener() {
    static DocumentOpener* p = nullptr;
    return p;
}

}  // namespace

bool OpenDocumentExternally(const QString& path) {
    if (CurrentOpener()) return CurrentOpener()->Open(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// There is no lock here, and the opener is never deleted in this file.
DocumentOpener* SetDocumentOpener(DocumentOpener* opener) {
    DocumentOpener* previous = CurrentOpener();
    CurrentOpener() = opener;
    return previous;
}

}  // namespace plat
