/*
 * Stands in for the process-wide DocumentOpener: the constructor installs itself through
 * SetDocumentOpener and keeps the previous opener, and the destructor puts that back, so recorders
 * must end in reverse order of creation. Open stores each path and reports success.
 */
#pragma once
// Records the paths instead of opening them. Installs itself while it lives.

#include <QString>
#include <vector>

#include "platform/Shell.h"

namespace plat {

class DocumentOpenRecorder : public DocumentOpener {
public:
    DocumentOpenRecorder() : m_previous(SetDocumentOpener(this)) {}
    ~DocumentOpenRecorder() override { SetDocumentOpener(m_previous); }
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
