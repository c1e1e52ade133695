// CMainFrame: opening and saving ".ste" files, the recent-file list, the text conversion and
// the manuals.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

#include "app/AppConstants.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/ParView.h"
#include "jobs/JobEndMessage.h"
#include "jobs/ReadAllJob.h"
#include "model/DocumentState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Shell.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned AFX_IDS_OPENFILE = 61441;
constexpr unsigned AFX_IDS_SAVEFILE = 61442;
constexpr unsigned AFX_IDS_ALLFILTER = 61444;
constexpr unsigned IDS_STE_FILTER = 57354;
constexpr unsigned AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
constexpr unsigned IDS_ASK_TO_SAVE = 19101;
constexpr unsigned IDS_UNTITLED = 19102;
constexpr unsigned IDS_MANUAL_MISSING = 10970;
const QString kSteExtension = QStringLiteral(".ste");

plat::FileDialogRequest SteDialog(bool save, const QString& initialPath) {
    plat::FileDialogRequest r;
    r.save = save;
    r.title = plat::LoadResString(save ? AFX_IDS_SAVEFILE : AFX_IDS_OPENFILE);
    r.filters = {plat::LoadResString(IDS_STE_FILTER), plat::LoadResString(AFX_IDS_ALLFILTER)};
    r.defaultSuffix = QStringLiteral("ste");
    r.folder = plat::LocalPath(plat::FolderOf(initialPath));
    r.fileName = plat::FileNameOf(initialPath);
    return r;
}

}  // namespace

void CMainFrame::UpdateTitleFromPath() {
    const QString name = DocumentTitle();
    setWindowTitle(name.isEmpty() ? plat::LoadResString(kIdsMainTitle) : name + QStringLiteral(" - COM-TORVA"));
}

void CMainFrame::SetDocumentPath(const QString& path, bool addToRecentFiles) {
    m_pDoc->SetPathName(path);
    m_strDocTitle.clear();
    if (addToRecentFiles) {
        m_recentFiles.Add(path);
        m_recentFiles.WriteList();
    }
}

void CMainFrame::OnFileOpen() {
    plat::FileDialogRequest r = SteDialog(false, QString());
    r.folder = plat::LocalPath(CRegistryAcc::GetPath());
    const QString path = plat::RunFileDialog(r);
    if (path.isEmpty()) return;
    CRegistryAcc::SetPath(plat::FolderOf(path));
    // The file is read again even when it is the one already open.
    OpenDocumentFile(path);
}

const QString& CMainFrame::GetDocumentPath() const {
    return m_pDoc->GetPathName();
}

bool CMainFrame::SaveModified() {
    // The unattended test bench must never wait for a person.
    if (g_bTestBenchLabview) return true;
    // What was typed into a page counts as well (the view refuses the store while a job fills
    // the set).
    if (m_pParView) m_pParView->OnUpdate(nullptr, 0);
    // While a read fills the globals, the user's set is the one the read took over (what the
    // pages showed before it): that set is judged and saved, from a copy, because the read
    // forgets its own when it ends and must never find the user's set in the globals.
    std::optional<DocumentState> before;
    if (const ReadSnapshot* state = ReadAllJob().StateBeforeRead()) before = state->doc;
    if (!(before ? m_pDoc->HasUnsavedChanges(*before) : m_pDoc->HasUnsavedChanges())) return true;
    // The file the question names is the one "Ja" writes, even when a read ends while the
    // question stands and gives the document a path and title of its own.
    const QString namedFile = DocumentFilePath();
    QString name = DocumentTitle();
    if (name.isEmpty()) name = plat::LoadResString(IDS_UNTITLED);
    // Asked while a job runs (the close), it goes before a message the job ends with, as Cancel:
    // nothing is saved or closed, and the user asks again once the message is read.
    JobQuestion question(plat::IDCANCEL);
    const int answer =
        plat::MessageBoxText(plat::LoadResString(IDS_ASK_TO_SAVE).arg(name), 0,
                             plat::MB_YESNOCANCEL | plat::MB_ICONEXCLAMATION, IDS_ASK_TO_SAVE, question.Box());
    if (answer == plat::IDCANCEL) return false;
    if (answer == plat::IDYES) return DoSave(false, before ? &*before : nullptr, &namedFile);
    return true;
}

QString CMainFrame::DocumentFilePath() const {
    // A set that does not come from a file (read from the actuator) has no file to save to,
    // though the read command gives the document a path for the proposal.
    const QString& path = m_pDoc->GetPathName();
    return windowTitle().contains(kSteExtension, Qt::CaseInsensitive) ? path : QString();
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    return SaveModified() && ReadDocumentFile(path);
}

void CMainFrame::MarkDocumentClean() {
    // The reference is the set as the pages store it (a blank tag, say, comes back padded),
    // so that a later store of unchanged pages compares equal.
    if (m_pParView) m_pParView->OnUpdate(nullptr, 0);
    m_pDoc->SetModifiedFlag(false);
}

bool CMainFrame::ReadDocumentFile(const QString& path) {
    if (!m_pDoc->OnOpenDocument(path)) return false;
    SetDocumentPath(path, true);
    UpdateTitleFromPath();
    RefreshInfoView();
    UpdateCommandUI();
    // Nothing is stored back: the set, the pages, a print and a save show the file as it is
    // until the user changes an input. What counts as unchanged is taken last, once the open
    // has done everything it does to the window.
    if (m_pParView) m_pParView->KeepSetUntilEdited();
    m_pDoc->SetModifiedFlag(false);
    return true;
}

bool CMainFrame::SaveTo(const QString& path, const DocumentState* copy, bool* documentIsFile) {
    *documentIsFile = false;
    // A read-only file (a test-bench delivery copy, say) is never replaced.
    if (QFileInfo::exists(plat::LocalPath(path)) && plat::IsReadOnly(plat::LocalPath(path))) {
        plat::MessageBoxRes(AFX_IDP_FAILED_TO_SAVE_DOC, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    if (!copy) return *documentIsFile = m_pDoc->OnSaveDocument(path);
    if (!m_pDoc->WriteStateFile(path, *copy)) return false;
    // The document stands for the file while it holds that set, or while the read that took it
    // over still runs (the read decides at its end). A read that completed while the dialog
    // stood keeps its own set, path and title: the file holds the user's set all the same.
    if (ReadAllJob().StateBeforeRead() || m_pDoc->HoldsSetOf(*copy)) {
        m_pDoc->TakeSavedFile(path, *copy);
        *documentIsFile = true;
    }
    return true;
}

bool CMainFrame::DoSave(bool saveAs, const DocumentState* copy, const QString* file) {
    // The proposal: the ".ste" folder (or the working folder) and the default name.
    QString folder = CRegistryAcc::GetPath();
    if (folder.isEmpty()) folder = QDir::currentPath();
    const QString defaultName = ProposedFileName(copy ? &copy->set : nullptr);
    const QString proposed = plat::JoinPath(folder, defaultName);

    // A set that does not come from a file (read from the actuator) has no path to save to.
    // While a read owns the set, the document's path and title are the read's to set: only a
    // save that succeeds changes them.
    QString path = file ? *file : DocumentFilePath();
    if (path.isEmpty() && !copy) m_pDoc->SetPathName(proposed);
    const QString previousPath = m_pDoc->GetPathName();

    QString saved;
    bool documentIsFile = false;
    if (saveAs || path.isEmpty() || plat::IsReadOnly(plat::LocalPath(path)) || defaultName.isEmpty()) {
        const QString chosen = plat::RunFileDialog(SteDialog(true, path.isEmpty() ? proposed : path));
        if (!chosen.isEmpty() && SaveTo(chosen, copy, &documentIsFile)) {
            CRegistryAcc::SetPath(plat::FolderOf(chosen));
            saved = chosen;
        }
    } else if (SaveTo(path, copy, &documentIsFile)) {
        saved = path;
    }

    if (!saved.isEmpty()) {
        if (documentIsFile) {
            SetDocumentPath(saved, true);
            UpdateTitleFromPath();
        } else {
            // The file is the user's all the same.
            m_recentFiles.Add(saved);
            m_recentFiles.WriteList();
        }
        return true;
    }
    if (copy) return false;
    if (path.isEmpty())
        setWindowTitle(plat::LoadResString(kIdsMainTitle));
    else
        m_pDoc->SetPathName(previousPath);
    return false;
}

void CMainFrame::OnManual() {
    // Help kind 1 is the ".hlp" help file, which has no viewer here.
    if (m_nHelpType != 0) return;
    QString name;
    if (Language() == LANG_GERMAN)
        name = QStringLiteral("Betriebsanleitung_COM-TORVA-DE.pdf");
    else if (Language() == LANG_CHINESE)
        name = QStringLiteral("Betriebsanleitung_COM-TORVA-ZH.pdf");
    else
        name = QStringLiteral("Betriebsanleitung_COM-TORVA-EN.pdf");
    OpenManual(name);
}

void CMainFrame::OnManualNewGeneration() {
    const QString name = Language() == LANG_GERMAN ? QStringLiteral("Betriebsanleitung_V-COM-TORVA-DE.pdf")
                                                   : QStringLiteral("Betriebsanleitung_V-COM-TORVA-EN.pdf");
    OpenManual(name);
}

void CMainFrame::OpenManual(const QString& name) {
    const QString folder = m_strManualFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_strManualFolder;
    const QString path = plat::JoinPath(folder, name);
    // Without the file the desktop would open nothing, or an error of its own: say what is
    // missing and where it belongs.
    if (!QFileInfo(path).isFile()) {
        plat::MessageBoxText(plat::LoadResString(IDS_MANUAL_MISSING).arg(QDir::toNativeSeparators(path)), 0,
                             plat::MB_OK | plat::MB_ICONINFORMATION, IDS_MANUAL_MISSING);
        return;
    }
    plat::OpenDocumentExternally(path);
}
