// CParDoc: the text export of the open document.

#include <QDir>
#include <QFileInfo>

#include "model/ExportText.h"
#include "model/ParDoc.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

void CParDoc::ExportText(plat::ArchiveWriter& ar) {
    UpdateAllViews(0);
    const auto build = [&ar] { ar.Raw(EncodeTextExport(BuildTextExport(CurrentExportSource()))); };
    if (m_usersSetLens)
        m_usersSetLens(build);
    else
        build();
}

int CParDoc::SaveDocumentAscii(const QString& path) {
    const QString local = plat::LocalPath(path);
    // The folder must be there and the file writable, else the export cannot be opened.
    const QFileInfo info(local);
    if (!info.absoluteDir().exists() || info.isDir() || plat::IsReadOnly(local)) {
        plat::MessageBoxRes(61696, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return 0;
    }
    plat::ArchiveWriter ar;
    ExportText(ar);
    // Written aside and renamed: a failed export leaves an earlier file as it was.
    if (!plat::WriteFileAtomically(local, ar.Data())) {
        plat::MessageBoxRes(61698, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}
