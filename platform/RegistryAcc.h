#pragma once
// The program's per-user settings, one typed getter and setter per value. A getter that finds
// no usable value writes its default back and returns it, so that after the first run every
// setting is visible in the store. Status codes (optional, 16 bit): 0 read, 1 default written
// and returned, 2 store not available (0 or the empty text is returned, nothing written),
// 3 a stored value that cannot be used (left in the store as it is; see plat::SettingsStatus).
// A store that can be read but not written is read; only the writes fail.
//
// The test-bench folders default to Windows network drive paths; they are kept as data and
// returned as they stand. Callers turn them into local paths with plat::LocalPath and must
// check that the folder exists before using it rather than create it.

#include <QString>
#include <cstdint>

class CRegistryAcc {
public:
    virtual ~CRegistryAcc() = default;

    // Generic access by value name.
    static int ReadInt(const QString& name, int defaultValue, uint16_t* status = nullptr);
    static QString ReadString(const QString& name, const QString& defaultValue, uint16_t* status = nullptr);
    static void WriteInt(const QString& name, int value);
    static void WriteString(const QString& name, const QString& value);

    // COM port number of the actuator link; only the low 8 bits are stored. A stored value
    // that is no port number (1 to 255) gives 0 with status 3 and stays in the store.
    static int GetPort(uint16_t* status = nullptr);
    static void SetPort(int port);
    // COM port of the test bench's Bluetooth read-and-save; 0 = none (the default, also for a
    // stored value that names no port).
    static int GetPortBT(uint16_t* status = nullptr);
    static void SetPortBT(int port);
    // 0 other, 1 built-in or USB serial port, 2 Bluetooth serial port.
    static int GetComType(uint16_t* status = nullptr);
    static void SetComType(int type);

    static int GetFilterIndexFW();
    static void SetFilterIndexFW(int index);
    static QString GetPathFW();
    static void SetPathFW(const QString& path);

    // Entry n of the folder picker's history ("Folder0000", "Folder0001", ...). Setting an
    // empty text removes the entry.
    static QString GetFolder(int n);
    static void SetFolder(int n, const QString& text);

    // 1: the ".hlp" help file, 0: PDF manuals. Only set outside the program.
    static int GetHelpType();

    // Primary language id of the user interface; 0 = not chosen yet.
    static int GetLanId();
    static void SetLanId(int lanId);

    static QString GetPathMomKurve();
    static void SetPathMomKurve(const QString& path);

    // Test-bench storage folders. The store keeps the empty text by default; the getters then
    // return the fixed network folders. A stored folder is returned whatever its length: the
    // user's value is never replaced, and where it is used a folder too long is refused.
    static QString GetPruefstandPfad2();
    static void SetPruefstandPfad2(const QString& path);
    static QString GetPruefstandPfad();
    static void SetPruefstandPfad(const QString& path);

    static QString GetSTEDateinameText();
    static void SetSTEDateinameText(const QString& text);
    static int GetSTEDateinameOpt();
    static void SetSTEDateinameOpt(int option);

    static QString GetPath();
    static void SetPath(const QString& path);
    static QString GetTextfilePath();
    static void SetTextfilePath(const QString& path);

    static int GetIsIconized();
    static void SetIsIconized(int iconized);
    static int GetIsMaximized();
    static void SetIsMaximized(int maximized);
    // "left top right bottom" as "%04d %04d %04d %04d".
    static QString GetWindowPos();
    static void SetWindowPos(const QString& pos);
    // Widths of the navigation and parameter columns as "%4d %4d".
    static QString GetWindowSplitSize();
    static void SetWindowSplitSize(const QString& sizes);

    // Bit 0 toolbar, bit 1 status bar, bit 2 navigation pane: 1 when visible, else 0.
    static int GetViewState(int bit);
    // Sets one bit of the low 16 bits and stores the result (the upper 16 bits become 0).
    static void SetViewState(int bit, int on);
};
