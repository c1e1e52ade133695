#pragma once
// Opening a document with the desktop's default application (PDF manuals). No shell command
// line is built: the path goes to the desktop as a file URL.

#include <QString>
#include <vector>

namespace plat {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual bool Open(const QString& path) = 0;
};

// Opens `path` with the default application; false when the desktop refused (not reported).
bool OpenDocumentExternally(const QString& path);

// Records the paths instead of opening them (tests). Installs itself while it lives.
class DocumentOpenRecorder : public DocumentOpener {
public:
    DocumentOpenRecorder();
    ~DocumentOpenRecorder() override;
    DocumentOpenRecorder(const DocumentOpenRecorder&) = delete;
    DocumentOpenRecorder& operator=(const DocumentOpenRecorder&) = delete;
    bool Open(const QString& path) override {
        m_opened.push_back(path);
        return true;
    }
    const std::vector<QString>& Opened() const { return m_opened; }

private:
    DocumentOpener* m_previous = nullptr;
    std::vector<QString> m_opened;
};

}  // namespace plat
