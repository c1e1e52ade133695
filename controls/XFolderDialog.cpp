/*
 * Shows Qt's own folder-only file dialog and places a label, a CHistoryCombo and its own OK button
 * into the dialog's grid, hiding the file-name and file-type widgets and the dialog's own accept
 * button. Signals from the list selection, directory changes and history picks or edits keep the
 * combo's edit text and m_strPath on the folder the user is on. History loading and the initial
 * folder are applied on the first show. OnOK, which accept() also reaches, takes the list
 * selection or else the typed text, checks it exists, saves the history and closes.
 */
#include "controls/XFolderDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/Window.h"

namespace {

QString Text(unsigned id, const char* fallback) {
    const QString text = plat::LoadResString(id);
    // An id with no loaded text falls back to the built-in wording.
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// The file dialog's own widgets, by the names Qt gives them.
constexpr const char* kFileFieldNames[] = {"fileNameLabel", "fileNameEdit", "fileTypeLabel", "fileTypeCombo"};

}  // namespace

CXFolderDialog::CXFolderDialog(const QString& initialFolder, int flags, QWidget* parent)
    : QFileDialog(parent ? parent : plat::GetMainWnd()), m_strInitialFolder(initialFolder), m_nFlags(flags) {
    // Our own widgets are placed into the dialog's layout, so Qt's dialog rather than the
    // desktop's: only it lists folders alone and lets the history row sit beside the buttons.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(true);
    // A folder that does not exist is ignored and the dialog starts at its default directory.
    if (CHistoryCombo::FolderExists(initialFolder)) setDirectory(initialFolder);
    // The row must exist before the connections below, which use the combo and the OK button.
    BuildFolderRow();

    // Without a list view of that name, list selections do not reach the combo.
    if (const auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")); view && view->selectionModel()) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { OnSelChange(SelectedFolder()); });
    }
    connect(this, &QFileDialog::directoryEntered, this, &CXFolderDialog::OnFolderChange);
    connect(m_pHistory, &QComboBox::activated, this, &CXFolderDialog::OnHistorySelected);
    // Runs on Enter or when the edit loses focus.
    connect(m_pHistory->lineEdit(), &QLineEdit::editingFinished, this, &CXFolderDialog::OnHistoryEdited);
    connect(m_pOk, &QPushButton::clicked, this, &CXFolderDialog::OnOK);
}

CXFolderDialog::~CXFolderDialog() = default;

void CXFolderDialog::BuildFolderRow() {
    m_pLabel = new QLabel(Text(IDS_FOLDER_LABEL, "&Ordnername:"), this);
    m_pLabel->setProperty(plat::kCtrlIdProperty, IDC_FOLDER_LABEL);
    m_pHistory = new CHistoryCombo(this);
    m_pHistory->setProperty(plat::kCtrlIdProperty, IDC_FOLDER_COMBO);
    m_pHistory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label's mnemonic moves focus to the combo.
    m_pLabel->setBuddy(m_pHistory);
    m_pOk = new QPushButton(Text(IDS_FOLDER_OK, "OK"), this);
    m_pOk->setProperty(plat::kCtrlIdProperty, IDC_FOLDER_OK);

    // The history row takes the place of the file-name row; our OK stands where the file
    // dialog's own accept button was, which is hidden.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QWidget* nameLabel = findChild<QWidget*>(QStringLiteral("fileNameLabel"));
    int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
    if (grid && nameLabel && grid->indexOf(nameLabel) >= 0)
        grid->getItemPosition(grid->indexOf(nameLabel), &row, &column, &rowSpan, &columnSpan);
    // The file-name row is reused when found; otherwise the history row is appended below the last
    // row.
    if (grid && row >= 0) {
        grid->addWidget(m_pLabel, row, 0);
        grid->addWidget(m_pHistory, row, 1);
    } else if (grid) {
        row = grid->rowCount();
        grid->addWidget(m_pLabel, row, 0);
        grid->addWidget(m_pHistory, row, 1);
    }
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        // With ActionRole the button box does not accept by itself; the clicked connection runs
        // OnOK.
        box->addButton(m_pOk, QDialogButtonBox::ActionRole);
    } else if (grid) {
        // Without a button box, OK goes into the third column of the history row.
        grid->addWidget(m_pOk, row, 2);
    }
    m_pOk->setDefault(true);
    HideFileFields();
}

void CXFolderDialog::HideFileFields() {
    for (const char* name : kFileFieldNames) {
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name))) {
            w->setVisible(false);
            // Disabled as well as hidden, so they take no input.
            w->setEnabled(false);
        }
    }
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        for (QAbstractButton* b : box->buttons()) {
            // Every accept-role button except our OK is hidden, so only one OK shows while Cancel
            // remains.
            if (b != m_pOk && box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                b->setVisible(false);
                if (auto* push = qobject_cast<QPushButton*>(b)) push->setDefault(false);
            }
        }
    }
    if (m_pOk) m_pOk->setDefault(true);
}

void CXFolderDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // The file dialog may show its own fields again when it lays itself out.
    HideFileFields();
    // Show events repeat, so the history is loaded and the combo set only once per dialog.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

void CXFolderDialog::OnInitDialog() {
    CHistoryCombo& history = *m_pHistory;
    history.SetMaxHistoryItems(kHistoryItems);
    history.SetDropDownItems(20);
    history.SetCheckAccess(true);
    history.SetSelectFirst(true);
    history.LoadHistory();

    if (CHistoryCombo::FolderExists(m_strInitialFolder)) {
        // Only an exact, case-sensitive match is selected; any other folder goes in at the top,
        // stored only when OK saves.
        const int found = history.findText(m_strInitialFolder, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0) {
            history.setCurrentIndex(found);
        } else {
            history.insertItem(0, m_strInitialFolder);
            history.setCurrentIndex(0);
        }
    }
    setWindowTitle(m_strTitle.isEmpty() ? Text(IDS_DEFAULT_TITLE, "Select Folder") : m_strTitle);
    history.setFocus();
    history.lineEdit()->selectAll();
}

int CXFolderDialog::DoModal() {
    // Browsing updates m_strPath, so a cancelled run restores the value from before it.
    const QString before = m_strPath;
    const int result = exec();
    if (result != QDialog::Accepted) {
        m_strPath = before;
        return plat::IDCANCEL;
    }
    return plat::IDOK;
}

QString CXFolderDialog::CurrentFolder() const {
    return directory().absolutePath();
}

QString CXFolderDialog::SelectedFolder() const {
    const auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->selectionModel()) return QString();
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty()) return QString();
    // The first selected row's full path.
    return rows.first().data(QFileSystemModel::FilePathRole).toString();
}

void CXFolderDialog::OnSelChange(const QString& path) {
    // An emptied selection leaves the typed text as it is.
    if (path.isEmpty()) return;
    m_strPath = path;
    m_pHistory->setEditText(path);
}

void CXFolderDialog::OnFolderChange(const QString& folder) {
    if (folder.isEmpty()) return;
    m_strPath = folder;
    m_pHistory->setEditText(folder);
}

void CXFolderDialog::OpenFolder(const QString& folder) {
    setDirectory(folder);
    // The dialog's absolute path, read after the change, is what goes into the edit text.
    OnFolderChange(CurrentFolder());
}

void CXFolderDialog::OnHistorySelected(int index) {
    const QString folder = m_pHistory->itemText(index);
    // A history entry naming a folder that no longer exists only changes the text.
    if (CHistoryCombo::FolderExists(folder)) OpenFolder(folder);
}

void CXFolderDialog::OnHistoryEdited() {
    const QString folder = m_pHistory->currentText();
    if (!CHistoryCombo::FolderExists(folder)) return;
    // Keep the text as typed: it is what the history will store.
    OpenFolder(folder);
    m_strPath = folder;
    m_pHistory->setEditText(folder);
}

void CXFolderDialog::OnOK() {
    m_strPath = SelectedFolder();
    // A list selection beats the typed text; it is copied into the edit text so SaveHistory(true)
    // stores it.
    if (m_strPath.isEmpty())
        m_strPath = m_pHistory->currentText();
    else
        m_pHistory->setEditText(m_strPath);

    if (m_strPath.isEmpty()) {
        plat::MessageBoxText(Text(IDS_SELECT_FOLDER, "Please select a folder."), 0u, plat::MB_OK, IDS_SELECT_FOLDER);
        return;
    }
    if (!CHistoryCombo::FolderExists(m_strPath)) {
        QString text = Text(IDS_NOT_ACCESSIBLE, "The folder '%s' isn't accessible.");
        const auto at = text.indexOf(QStringLiteral("%s"));
        // The path replaces the first "%s" in the text; without one the message is shown
        // unchanged.
        if (at >= 0) text.replace(at, 2, m_strPath);
        plat::MessageBoxText(text, 0u, plat::MB_OK, IDS_NOT_ACCESSIBLE);
        return;
    }
    m_pHistory->SaveHistory(true);
    // done() is called directly because accept() leads back into OnOK.
    QFileDialog::done(QDialog::Accepted);
}

void CXFolderDialog::accept() {
    // Every way of accepting (Enter, the file dialog's own handling) goes through our checks.
    OnOK();
}
