#pragma once
// "ASCII Konvertierung": what to turn into text files (the open parameter set, one or more
// ".ste" files, every ".ste" file of a folder) and where the text files go. The caller runs
// the conversion with the answers (RunAsciiConversion).

#include <QStringList>

#include "model/ParameterAntrieb.h"
#include "platform/Dialog.h"

class CParDoc;

class CAsciiConvertDlg : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 257;
    enum {
        IDC_RADIO_CURRENT = 1304,
        IDC_RADIO_FILES = 1306,
        IDC_RADIO_FOLDER = 1307,
        IDC_EDIT_SOURCE = 1305,
        IDC_EDIT_TARGET = 1308,
        IDC_BUTTON_SOURCE = 1214,
        IDC_BUTTON_TARGET = 1215,
    };
    enum Mode { kModeCurrent = 0, kModeFiles = 1, kModeFolder = 2 };

    // documentPath: the open document's full path, or empty.
    explicit CAsciiConvertDlg(const QString& documentPath, QWidget* parent = nullptr);

    int GetSourceMode() const { return m_nMode; }
    // Entry i of the file list with the source folder; empty outside the list. In folder mode
    // the folder is listed first when that has not happened since the mode was chosen.
    QString GetSourcePath(int i);
    // The text file for entry i in the target folder; empty when there is no name.
    QString GetTargetPath(int i);

    // Text-file name of a source name: a 3-character extension becomes ".txt", otherwise
    // ".txt" is appended.
    static QString TextFileName(const QString& name);

    // Control actions, public so that tests can drive them as the user would.
    void OnModeButton(int mode);
    void OnSourceButton();
    void OnTargetButton();
    void OnKillFocusSource();
    void OnKillFocusTarget();

    const QString& SourceFolder() const { return m_strSourceFolder; }
    const QString& TargetFolder() const { return m_strTargetFolder; }
    const QStringList& FileList() const { return m_FileList; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::DataExchange& dx) override;

    // The pickers; tests replace them. Each returns true with the choice on OK.
    virtual bool BrowseFolder(const QString& start, QString& chosen);
    virtual bool BrowseOpenFiles(const QString& folder, const QString& initialName, QStringList& chosenPaths);
    virtual bool BrowseSaveFile(const QString& folder, const QString& initialName, QString& chosenPath);

private:
    QString SelectionText() const;
    void ShowTargetForFiles();
    void EnumerateFolder();
    // The entered folder when it exists or was created on request, else `current`.
    QString CheckFolder(const QString& current, const QString& entered);
    void SetSourceReadOnly(bool readOnly);
    // An edit lost the focus.
    void OnFocusOut(int id);

    QString m_strSourceFolder;
    QString m_strTargetFolder;
    QStringList m_FileList;  // entry 0: the document's file name; 1..n: the sources
    QString m_strTargetFileName;
    int m_nMode = kModeCurrent;
    int m_bFolderEnumerated = 0;
    QString m_strSourceText;  // data exchange only
    QString m_strTargetText;
    bool m_bTakingText = false;  // a kill-focus handler runs (and may ask about a folder)
    bool m_bEnding = false;      // OK stored the folders
};

// What the conversion command does after IDOK: mode 0 exports the open document's set to
// target path 0; modes 1 and 2 convert every source file. Failed files are reported to the
// user in one message at the end (none when all went well).
BatchConversionReport RunAsciiConversion(CAsciiConvertDlg& dlg, CParDoc& doc);
// The message of a batch with failures: which files, and why.
QString ConversionFailureText(const BatchConversionReport& report);
