// CParDoc: the modified flag and whether the set differs from the one last opened or saved.

#include <QDateTime>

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

bool CParDoc::HasUnsavedChanges() const {
    return m_bModified && ContentImage() != m_cleanImage;
}

QByteArray CParDoc::ContentImage() const {
    // A fixed date for an unset data-set date, so two images of one set compare equal.
    plat::ArchiveWriter ar;
    WriteSet(ar, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    return ar.Data();
}
