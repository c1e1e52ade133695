/*
 * Runs the ASCII-conversion dialog and the conversion that follows it. The dialog keeps its
 * answers in four fields: source folder, target folder, a file list whose entry 0 is the
 * document's name and whose later entries are the chosen sources, and one target file name. Mode
 * buttons, picker buttons and focus loss in the two edits update those fields and then rewrite the
 * edits from them, so typed text that is not accepted is discarded. OnOK first takes the focused
 * edit's text, then stores both folders. RunAsciiConversion then reads paths by index through
 * GetSourcePath and GetTargetPath, and reports any failures in one message.
 */
#include "dialogs/AsciiConvertDlg.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "controls/XFolderDialog.h"
#include "model/ParDoc.h"
#include "model/SteFileName.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_FILTER_TEXT = 10361;
constexpr unsigned IDS_FILTER_STE = 10362;
constexpr unsigned IDS_SELECT_FOLDER = 10363;
constexpr unsigned IDS_CREATE_FOLDER = 10364;
constexpr unsigned IDS_CONVERSION_FAILED = 10900;
constexpr unsigned IDS_REASON_UNREADABLE = 10901;
constexpr unsigned IDS_REASON_TRUNCATED = 10902;
constexpr unsigned IDS_REASON_IMPLAUSIBLE = 10903;
constexpr unsigned IDS_REASON_NOT_WRITTEN = 10904;
constexpr unsigned IDS_REASON_TARGET_TAKEN = 10905;
constexpr unsigned IDS_CAPTION_WARNING = 10036;

// "Beschreibung (*.x)|*.x|...||" as a Qt file-dialog filter.
QString QtFilter(const QString& table) {
    // Parts alternate between a description and its pattern, and only the descriptions are kept.
    // Example: "Text (*.txt)|*.txt||" splits into ["Text (*.txt)", "*.txt"] and yields "Text
    // (*.txt)". A last part without a partner is dropped.
    const QStringList parts = table.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters.join(QStringLiteral(";;"));
}

// Calls a handler when the control loses the keyboard focus.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) m_handler();
        // The event is passed on, not consumed, so the edit still handles its own focus loss.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

QString CurrentFolder() {
    return QDir::currentPath();
}

}  // namespace

CAsciiConvertDlg::CAsciiConvertDlg(const QString& documentPath, QWidget* parent) : plat::CDialog(IDD, parent) {
    QString name;
    if (documentPath.isEmpty()) {
        name = ProposeSteFileName();
    } else {
        m_strSourceFolder = plat::FolderOf(documentPath);
        name = plat::FileNameOf(documentPath);
    }
    // Without a document a proposed name fills entry 0. The list-trimming loops below only remove
    // entries after index 0, so entry 0 stays.
    m_FileList << name;
    m_strTargetFileName = TextFileName(name);
    m_strTargetFolder = CRegistryAcc::GetTextfilePath();
    // Fallbacks: the target folder comes from the stored text-file path, then the current
    // directory. The source folder comes from the document's folder, then the stored path, then
    // the current directory.
    if (m_strTargetFolder.isEmpty()) m_strTargetFolder = CurrentFolder();
    if (m_strSourceFolder.isEmpty()) m_strSourceFolder = CRegistryAcc::GetPath();
    if (m_strSourceFolder.isEmpty()) m_strSourceFolder = CurrentFolder();

    MapCommand(IDC_RADIO_CURRENT, [this] { OnModeButton(kModeCurrent); });
    MapCommand(IDC_RADIO_FILES, [this] { OnModeButton(kModeFiles); });
    MapCommand(IDC_RADIO_FOLDER, [this] { OnModeButton(kModeFolder); });
    MapCommand(IDC_BUTTON_SOURCE, [this] { OnSourceButton(); });
    MapCommand(IDC_BUTTON_TARGET, [this] { OnTargetButton(); });
}

QString CAsciiConvertDlg::TextFileName(const QString& name) {
    // Only a dot exactly four characters from the end counts as an extension. "a.ste" gives
    // "a.txt", "data.json" gives "data.json.txt", and "ab" gives "ab.txt".
    if (name.size() >= 4 && name.at(name.size() - 4) == QLatin1Char('.'))
        return name.left(name.size() - 4) + QStringLiteral(".txt");
    return name + QStringLiteral(".txt");
}

void CAsciiConvertDlg::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_SOURCE, m_strSourceText);
    plat::DDX_Text(dx, IDC_EDIT_TARGET, m_strTargetText);
}

bool CAsciiConvertDlg::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    // Every showing of the dialog starts in current-document mode, whatever mode the object was
    // left in.
    m_nMode = kModeCurrent;
    CheckRadioButton(IDC_RADIO_CURRENT, IDC_RADIO_FOLDER, IDC_RADIO_CURRENT);
    if (!m_FileList.isEmpty()) {
        SetDlgItemText(IDC_EDIT_SOURCE, plat::JoinPath(m_strSourceFolder, m_FileList[0]));
        SetDlgItemText(IDC_EDIT_TARGET, plat::JoinPath(m_strTargetFolder, TextFileName(m_FileList[0])));
    }
    SetSourceReadOnly(true);
    // Cleared so that focus loss is handled again if the same object is shown after an earlier OK.
    m_bEnding = false;
    if (QWidget* edit = GetDlgItem(IDC_EDIT_SOURCE))
        edit->installEventFilter(new FocusOutFilter(edit, [this] { OnFocusOut(IDC_EDIT_SOURCE); }));
    if (QWidget* edit = GetDlgItem(IDC_EDIT_TARGET))
        edit->installEventFilter(new FocusOutFilter(edit, [this] { OnFocusOut(IDC_EDIT_TARGET); }));
    return true;
}

void CAsciiConvertDlg::OnFocusOut(int id) {
    // The folder question takes the focus from the edit whose text it asks about, and the
    // dialog takes it as it ends after OK: the text has been taken already, and a second
    // question would open over the first (or after the folders were stored).
    if (m_bTakingText || m_bEnding) return;
    // Any id other than the source edit's is handled as the target edit.
    if (id == IDC_EDIT_SOURCE)
        OnKillFocusSource();
    else
        OnKillFocusTarget();
}

void CAsciiConvertDlg::SetSourceReadOnly(bool readOnly) {
    if (auto* edit = GetDlgItemAs<QLineEdit>(IDC_EDIT_SOURCE)) edit->setReadOnly(readOnly);
}

QString CAsciiConvertDlg::SelectionText() const {
    // Fewer than two entries means no source is selected. Otherwise the first source is shown as a
    // full path and the rest as quoted names, the format OnKillFocusSource parses back. Example:
    // [doc, a.ste, b.ste] gives the folder joined with a.ste, then "b.ste" in quotes.
    if (m_FileList.size() < 2) return QString();
    QString text = plat::JoinPath(m_strSourceFolder, m_FileList[1]);
    for (qsizetype i = 2; i < m_FileList.size(); ++i) text += QStringLiteral(" \"%1\"").arg(m_FileList[i]);
    return text;
}

void CAsciiConvertDlg::ShowTargetForFiles() {
    QString text;
    // No selection shows nothing. Exactly one source shows the one target file. Several show only
    // the folder, because each source then gets its own name from TextFileName.
    if (m_FileList.size() > 1) {
        text = m_strTargetFolder;
        if (m_FileList.size() == 2) text = plat::JoinPath(m_strTargetFolder, m_strTargetFileName);
    }
    SetDlgItemText(IDC_EDIT_TARGET, text);
}

void CAsciiConvertDlg::OnModeButton(int mode) {
    m_nMode = mode;
    switch (mode) {
        case kModeCurrent:
            SetDlgItemText(IDC_EDIT_SOURCE,
                           m_FileList.isEmpty() ? QString() : plat::JoinPath(m_strSourceFolder, m_FileList[0]));
            SetDlgItemText(IDC_EDIT_TARGET, m_strTargetFileName.isEmpty()
                                                ? QString()
                                                : plat::JoinPath(m_strTargetFolder, m_strTargetFileName));
            SetSourceReadOnly(true);
            break;
        case kModeFiles:
            SetDlgItemText(IDC_EDIT_SOURCE, SelectionText());
            ShowTargetForFiles();
            SetSourceReadOnly(false);
            break;
        default:
            // Choosing folder mode forces a fresh listing at the next path request.
            m_bFolderEnumerated = 0;
            SetDlgItemText(IDC_EDIT_SOURCE, m_strSourceFolder);
            SetDlgItemText(IDC_EDIT_TARGET, m_strTargetFolder);
            SetSourceReadOnly(false);
            break;
    }
}

void CAsciiConvertDlg::EnumerateFolder() {
    while (m_FileList.size() > 1) m_FileList.removeLast();
    m_FileList << FindSteFiles(m_strSourceFolder);
    m_bFolderEnumerated = 1;
}

QString CAsciiConvertDlg::GetSourcePath(int i) {
    // The folder is listed lazily here, so GetSourcePath or GetTargetPath sees the folder that is
    // current when the conversion asks, not the one shown when the mode was picked.
    if (m_nMode == kModeFolder && !m_bFolderEnumerated) EnumerateFolder();
    if (i < 0 || i >= m_FileList.size()) return QString();
    return plat::JoinPath(m_strSourceFolder, m_FileList[i]);
}

QString CAsciiConvertDlg::GetTargetPath(int i) {
    if (m_nMode == kModeFolder && !m_bFolderEnumerated) EnumerateFolder();
    if (i < 0 || i >= m_FileList.size()) return QString();
    QString name;
    // The single target name applies only outside folder mode, and only while the list holds at
    // most one source. Example: [doc, a.ste] with "out.txt" gives out.txt for index 1, while [doc,
    // a.ste, b.ste] gives b.txt for index 2.
    if (m_nMode != kModeFolder && !m_strTargetFileName.isEmpty() && m_FileList.size() <= 2)
        name = m_strTargetFileName;
    else
        name = TextFileName(m_FileList[i]);
    if (name.isEmpty()) return QString();
    return plat::JoinPath(m_strTargetFolder, name);
}

bool CAsciiConvertDlg::BrowseFolder(const QString& start, QString& chosen) {
    CXFolderDialog dlg(start, 0, nullptr);
    dlg.SetTitle(plat::LoadResString(IDS_SELECT_FOLDER));
    dlg.SetLayoutMode(1);
    // On anything but IDOK, `chosen` is left untouched.
    if (dlg.DoModal() != plat::IDOK) return false;
    chosen = dlg.GetPath();
    return true;
}

bool CAsciiConvertDlg::BrowseOpenFiles(const QString& folder, const QString& initialName, QStringList& chosen) {
    chosen = QFileDialog::getOpenFileNames(this, QString(), plat::JoinPath(plat::LocalPath(folder), initialName),
                                           QtFilter(plat::LoadResString(IDS_FILTER_STE)));
    return !chosen.isEmpty();
}

bool CAsciiConvertDlg::BrowseSaveFile(const QString& folder, const QString& initialName, QString& chosen) {
    chosen = QFileDialog::getSaveFileName(this, QString(), plat::JoinPath(plat::LocalPath(folder), initialName),
                                          QtFilter(plat::LoadResString(IDS_FILTER_TEXT)));
    return !chosen.isEmpty();
}

void CAsciiConvertDlg::OnSourceButton() {
    if (m_nMode == kModeFiles) {
        QStringList chosen;
        // The document's name is proposed as the initial file; value(0) gives an empty string if
        // the list is empty.
        if (!BrowseOpenFiles(m_strSourceFolder, m_FileList.value(0), chosen) || chosen.isEmpty()) return;
        while (m_FileList.size() > 1) m_FileList.removeLast();
        // The folder of the first chosen path becomes the source folder for every chosen name.
        m_strSourceFolder = plat::FolderOf(chosen.front());
        for (const QString& path : chosen) m_FileList << plat::FileNameOf(path);
        SetDlgItemText(IDC_EDIT_SOURCE, SelectionText());
    } else if (m_nMode == kModeFolder) {
        QString chosen;
        if (!BrowseFolder(m_strSourceFolder, chosen)) return;
        m_strSourceFolder = chosen;
        m_bFolderEnumerated = 0;
        SetDlgItemText(IDC_EDIT_SOURCE, m_strSourceFolder);
    }
}

void CAsciiConvertDlg::OnTargetButton() {
    const auto saveDialog = [this] {
        // Without a target name yet, the proposal is derived from entry 0.
        const QString initial = m_strTargetFileName.isEmpty() ? TextFileName(m_FileList.value(0)) : m_strTargetFileName;
        QString chosen;
        if (!BrowseSaveFile(m_strTargetFolder, initial, chosen)) return false;
        m_strTargetFolder = plat::FolderOf(chosen);
        m_strTargetFileName = plat::FileNameOf(chosen);
        return true;
    };
    const auto folderPicker = [this] {
        QString chosen;
        if (!BrowseFolder(m_strTargetFolder, chosen)) return false;
        m_strTargetFolder = chosen;
        return true;
    };
    switch (m_nMode) {
        case kModeCurrent:
            if (saveDialog()) SetDlgItemText(IDC_EDIT_TARGET, plat::JoinPath(m_strTargetFolder, m_strTargetFileName));
            break;
        case kModeFiles:
            // Several sources need only a folder, one source needs a file, and no selection opens
            // nothing.
            if (m_FileList.size() > 2 ? folderPicker() : m_FileList.size() == 2 ? saveDialog() : false)
                ShowTargetForFiles();
            break;
        default:
            if (folderPicker()) SetDlgItemText(IDC_EDIT_TARGET, m_strTargetFolder);
            break;
    }
}

void CAsciiConvertDlg::OnKillFocusSource() {
    // The flag stays set until this handler returns, so focus taken by CheckFolder's question
    // cannot start a second, nested handling.
    const QScopedValueRollback<bool> taking(m_bTakingText, true);
    const QString text = GetDlgItemText(IDC_EDIT_SOURCE);
    if (m_nMode == kModeFiles) {
        // "folder/first.ste" "second.ste" "third.ste": the first part is a full path, the rest
        // names in double quotes.
        const qsizetype quote = text.indexOf(QLatin1Char('"'));
        const QString first = (quote < 0 ? text : text.left(quote)).trimmed();
        QStringList names;
        names << plat::FileNameOf(first);
        if (quote >= 0) {
            const QStringList parts = text.mid(quote).split(QLatin1Char('"'), Qt::SkipEmptyParts);
            for (const QString& p : parts) {
                if (!p.trimmed().isEmpty()) names << p;
            }
        }
        const QString folder = plat::FolderOf(first);
        // A folder without any .ste file changes nothing, and the edit falls back to the previous
        // selection.
        if (!FindSteFiles(folder).isEmpty()) {
            bool cleared = false;
            for (const QString& name : names) {
                if (name.isEmpty() || !QFileInfo(plat::JoinPath(plat::LocalPath(folder), name)).isFile()) continue;
                // The old selection is dropped only when the first existing file is found, so text
                // naming no existing file keeps it.
                if (!cleared) {
                    m_strSourceFolder = folder;
                    while (m_FileList.size() > 1) m_FileList.removeLast();
                    cleared = true;
                }
                m_FileList << name;
            }
        }
        SetDlgItemText(IDC_EDIT_SOURCE, SelectionText());
    } else if (m_nMode == kModeFolder) {
        const QString folder = CheckFolder(m_strSourceFolder, text);
        // Only a real change of folder forces a new listing.
        if (folder != m_strSourceFolder) m_bFolderEnumerated = 0;
        m_strSourceFolder = folder;
        SetDlgItemText(IDC_EDIT_SOURCE, m_strSourceFolder);
    }
}

void CAsciiConvertDlg::OnKillFocusTarget() {
    const QScopedValueRollback<bool> taking(m_bTakingText, true);
    const QString text = GetDlgItemText(IDC_EDIT_TARGET);
    // One target file is expected here. A name containing ".txt" is taken along with its checked
    // folder; other text is discarded. Example: "out/res" leaves folder and name as they were.
    if (m_nMode == kModeCurrent || (m_nMode == kModeFiles && m_FileList.size() == 2)) {
        const QString name = plat::FileNameOf(text);
        if (name.contains(QLatin1String(".txt"))) {
            m_strTargetFolder = CheckFolder(m_strTargetFolder, plat::FolderOf(text));
            m_strTargetFileName = name;
        }
        SetDlgItemText(IDC_EDIT_TARGET, plat::JoinPath(m_strTargetFolder, m_strTargetFileName));
    } else {
        m_strTargetFolder = CheckFolder(m_strTargetFolder, text);
        SetDlgItemText(IDC_EDIT_TARGET, m_strTargetFolder);
    }
}

QString CAsciiConvertDlg::CheckFolder(const QString& current, const QString& entered) {
    // Blank text keeps `current`. An existing folder is returned as typed, not in its local form.
    // An existing file keeps `current`. A missing path is created only after the user answers yes
    // and mkpath succeeds.
    if (entered.trimmed().isEmpty()) return current;
    const QString local = plat::LocalPath(entered);
    const QFileInfo info(local);
    if (info.isDir()) return entered;
    if (info.exists()) return current;  // a file of that name: keep the folder we had
    const QString question = plat::LoadResString(IDS_CREATE_FOLDER).replace(QLatin1String("%s"), entered);
    if (plat::MessageBoxText(question, 0, plat::MB_YESNO | plat::MB_ICONQUESTION, IDS_CREATE_FOLDER) != plat::IDYES)
        return current;
    return QDir().mkpath(local) ? entered : current;
}

void CAsciiConvertDlg::OnOK() {
    // Enter ends the dialog while an edit still has the focus: take its text as leaving the
    // edit would, before the folders are stored. It loses the focus only as the dialog goes.
    if (QWidget* focus = focusWidget()) {
        // This must run before the folders are stored, otherwise text typed just before Enter
        // would be lost.
        if (focus == GetDlgItem(IDC_EDIT_SOURCE)) OnKillFocusSource();
        if (focus == GetDlgItem(IDC_EDIT_TARGET)) OnKillFocusTarget();
    }
    // A failed data exchange keeps the dialog open and stores nothing.
    if (!UpdateData(true)) return;
    if (!m_strSourceFolder.isEmpty()) CRegistryAcc::SetPath(m_strSourceFolder);
    if (!m_strTargetFolder.isEmpty()) CRegistryAcc::SetTextfilePath(m_strTargetFolder);
    // The folders are stored: what the edits hold as the dialog goes changes nothing more.
    m_bEnding = true;
    EndDialog(plat::IDOK);
}

QString ConversionFailureText(const BatchConversionReport& report) {
    QStringList lines;
    for (const auto& f : report.failures) {
        // A taken target outranks every other reason, and a write failure outranks the read
        // result.
        if (f.targetTaken) {
            lines << plat::FileNameOf(f.source) + QStringLiteral(": ") +
                         plat::LoadResString(IDS_REASON_TARGET_TAKEN)
                             .replace(QLatin1String("%s"), plat::FileNameOf(f.target));
            continue;
        }
        unsigned reason = IDS_REASON_NOT_WRITTEN;
        if (!f.writeFailed) {
            switch (f.read) {
                case CParameterAntrieb::ReadResult::Unreadable:
                    reason = IDS_REASON_UNREADABLE;
                    break;
                case CParameterAntrieb::ReadResult::Truncated:
                    reason = IDS_REASON_TRUNCATED;
                    break;
                // Any read result other than the two named ones is reported as implausible.
                default:
                    reason = IDS_REASON_IMPLAUSIBLE;
                    break;
            }
        }
        lines << plat::FileNameOf(f.source) + QStringLiteral(": ") + plat::LoadResString(reason);
    }
    // One line per failure, joined with newlines into the resource text's placeholder.
    return plat::LoadResString(IDS_CONVERSION_FAILED).replace(QLatin1String("%s"), lines.join(QLatin1Char('\n')));
}

BatchConversionReport RunAsciiConversion(CAsciiConvertDlg& dlg, CParDoc& doc) {
    BatchConversionReport report;
    if (dlg.GetSourceMode() == CAsciiConvertDlg::kModeCurrent) {
        // The document reports its own failure.
        if (doc.SaveDocumentAscii(dlg.GetTargetPath(0)))
            report.converted = 1;
        else
            report.failures.push_back({doc.GetPathName(), dlg.GetTargetPath(0), {}, true});
        return report;
    }
    // Paths are passed as callbacks by index, so folder mode lists the folder only when the first
    // path is asked for.
    report = ConvertSteFiles([&](int i) { return dlg.GetSourcePath(i); }, [&](int i) { return dlg.GetTargetPath(i); });
    // All failures of the batch go into one message; a clean run shows none.
    if (!report.failures.empty())
        plat::MessageBoxText(ConversionFailureText(report), IDS_CAPTION_WARNING, plat::MB_OK | plat::MB_ICONEXCLAMATION,
                             IDS_CONVERSION_FAILED);
    return report;
}
