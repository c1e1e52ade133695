// CParDoc: the modified flag and whether the set differs from the one last opened or saved.

#include <QDateTime>

#include "model/DocumentState.h"
#include "model/ParDoc.h"
#include "platform/Archive.h"

void CParDoc::SetModifiedFlag(bool modified) {
    m_bModified = modified;
    if (modified) return;
    if (m_bKeptOtherOutputs) {
        // Unchanged by the user, yet not the file's set: a close offers to save it.
        m_bModified = true;
        m_cleanImage.clear();
        return;
    }
    m_cleanImage = ContentImage();
}

// Judged on the content alone: a change that reached the set counts whether or not the code
// that made it marked the document (a page's button, a dialog writing the set, a job started
// from a page), and a set that went through the pages unchanged has nothing to lose.
bool CParDoc::HasUnsavedChanges() const {
    return ContentImage() != m_cleanImage;
}

bool CParDoc::HasUnsavedChanges(const DocumentState& state) const {
    return ContentImageOf(state) != m_cleanImage;
}

bool CParDoc::HoldsSetOf(const DocumentState& state) const {
    return ContentImage() == ContentImageOf(state);
}

void CParDoc::TakeSavedFile(const QString& path, const DocumentState& state) {
    SetPathName(path);
    m_bKeptOtherOutputs = false;  // the file holds the set
    m_bModified = false;
    m_cleanImage = ContentImageOf(state);
}

namespace {
// A fixed date for an unset data-set date, so two images of one set compare equal.
QDateTime ImageDate() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}
}  // namespace

QByteArray CParDoc::ContentImage() const {
    plat::ArchiveWriter ar;
    WriteSet(ar, ImageDate());
    return ar.Data();
}

QByteArray CParDoc::ContentImageOf(const DocumentState& state) {
    plat::ArchiveWriter ar;
    WriteSetOf(ar, ImageDate(), state.set, state.flags, state.date);
    return ar.Data();
}
