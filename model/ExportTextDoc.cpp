// CParDoc: the text export of the open document.

#include <QFile>

#include "model/ExportText.h"
#include "model/ParDoc.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

void CParDoc::ExportText(plat::ArchiveWriter& ar) {
    UpdateAllViews(0);
    ar.Raw(EncodeTextExport(BuildTextExport(CurrentExportSource())));
}

int CParDoc::SaveDocumentAscii(const QString& path) {
    QFile file(plat::LocalPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        plat::MessageBoxRes(61696, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return 0;
    }
    plat::ArchiveWriter ar;
    ExportText(ar);
    if (file.write(ar.Data()) != qint64(ar.Size()) || !file.flush()) {
        // A half-written export must not pass for a complete one.
        file.close();
        file.remove();
        plat::MessageBoxRes(61698, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return 0;
    }
    file.close();
    return 1;
}
