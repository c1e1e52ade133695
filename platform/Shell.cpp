#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace plat {
namespace {

DocumentOpener*& Current() {
    static DocumentOpener* p = nullptr;
    return p;
}

}  // namespace

bool OpenDocumentExternally(const QString& path) {
    if (Current()) return Current()->Open(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DocumentOpener* SetDocumentOpener(DocumentOpener* opener) {
    DocumentOpener* previous = Current();
    Current() = opener;
    return previous;
}

}  // namespace plat
