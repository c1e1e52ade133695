/*
 * Runs the save and load commands for torque-curve files. Each command gets a path from
 * AskForFile, which uses the chooser installed by SetCurveFileChooser or else a Qt file dialog,
 * starting at the stored folder plus a default name made from the works number. A successful save
 * or load writes the chosen file's folder back into the setting. A failed one shows a message with
 * the path and leaves the setting as it was.
 */
#include "app/TorqueCurveCommands.h"

#include <QFileDialog>

#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

// Empty until SetCurveFileChooser installs a chooser; while it is empty the Qt dialog is used.
CurveFileChooser g_chooser;

QString AskForFile(QWidget* parent, bool save, unsigned titleId, const QString& defaultName, const QString& filter) {
    const QString folder = plat::LocalPath(CRegistryAcc::GetPathMomKurve());
    // Without a stored folder the start path is the bare default name, e.g. "4711_TGraph.xls" for
    // works number 4711.
    const QString start = folder.isEmpty() ? defaultName : plat::JoinPath(folder, defaultName);
    const QString title = plat::LoadResString(titleId);
    if (g_chooser) return g_chooser(parent, save, title, start, filter);
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets ".xls" appended, in the load dialog as well.
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

void SetCurveFileChooser(CurveFileChooser chooser) {
    g_chooser = std::move(chooser);
}

QString DefaultCurveSaveName() {
    return QString::number(g_ParameterSet.nWorksNumber) + QStringLiteral("_TGraph.xls");
}
QString DefaultCurveLoadName() {
    return QString::number(g_ParameterSet.nWorksNumber) + QStringLiteral("_Momkurve.xls");
}

bool SaveTorqueCurveCommand(QWidget* parent) {
    const QString path =
        AskForFile(parent, true, 32817, DefaultCurveSaveName(), QStringLiteral("Excel (*.xls);;All Files (*)"));
    if (path.isEmpty()) return false;
    if (!SaveTorqueCurveFile(path)) {
        plat::MessageBoxText(plat::LoadResString(kCannotWriteCurveFile).arg(path), 10036,
                             plat::MB_OK | plat::MB_ICONEXCLAMATION, kCannotWriteCurveFile);
        return false;
    }
    CRegistryAcc::SetPathMomKurve(plat::FolderOf(path));
    return true;
}

bool LoadTorqueCurveCommand(QWidget* parent, const std::function<void(int)>& loaded) {
    const QString path =
        AskForFile(parent, false, 32816, DefaultCurveLoadName(), QStringLiteral("Excel (*.xls *.csv);;All Files (*)"));
    if (path.isEmpty()) return false;
    const CurveLoadResult result = LoadTorqueCurveFile(path);
    // A file that cannot be opened returns false without a message, unlike a malformed one.
    if (result == CurveLoadResult::CannotOpen) return false;
    if (result == CurveLoadResult::Malformed) {
        plat::MessageBoxText(plat::LoadResString(kMalformedCurveFile).arg(path), 10036,
                             plat::MB_OK | plat::MB_ICONEXCLAMATION, kMalformedCurveFile);
        return false;
    }
    CRegistryAcc::SetPathMomKurve(plat::FolderOf(path));
    if (loaded) loaded(g_TorqueCurveInfo.bTorqueFlange);
    return true;
}
