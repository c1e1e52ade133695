#pragma once
// Opening a document with the desktop's default application (PDF manuals). No shell command
// line is built: the path goes to the desktop as a file URL.

#include <QString>

namespace plat {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual bool Open(const QString& path) = 0;
};

// Opens `path` with the default application; false when the desktop refused (not reported).
bool OpenDocumentExternally(const QString& path);

// Sets the opener (nullptr restores the desktop) and returns the previous one.
DocumentOpener* SetDocumentOpener(DocumentOpener* opener);

}  // namespace plat
