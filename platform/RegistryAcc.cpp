/*
 * Maps each per-user setting to a fixed key and default in the plat settings store; the class
 * holds no state and every method is static. Most accessors go through four forwarders. The port
 * getters range-check the stored number with IsComPortNumber, and the test-bench getters swap an
 * empty folder for a fixed network path. The view flags live in the low 16 bits of one integer,
 * which is read and rewritten as a whole.
 */
#include "platform/RegistryAcc.h"

#include "platform/SerialPort.h"
#include "platform/Settings.h"

namespace {

// Used only when the stored test-bench folder is empty; kept with its backslashes and returned as
// it stands.
const QString kPruefstandPfadDefault = QStringLiteral("N:\\FE\\Pruefprot\\COM-TORVA Dateien");
const QString kPruefstandPfad2Default = QStringLiteral("P:\\Pruefprot\\COM-TORVA Dateien");

QString FolderName(int n) {
    // Pads the number to at least four digits: FolderName(7) gives "Folder0007", FolderName(12345)
    // gives "Folder12345".
    return QStringLiteral("Folder%1").arg(n, 4, 10, QLatin1Char('0'));
}

}  // namespace

// The typed accessors here read and write through these four forwarders, except the test-bench
// getters and SetFolder's removal, which call the plat functions directly.
int CRegistryAcc::ReadInt(const QString& name, int defaultValue, uint16_t* status) {
    return plat::ReadSettingInt(name, defaultValue, status);
}

QString CRegistryAcc::ReadString(const QString& name, const QString& defaultValue, uint16_t* status) {
    return plat::ReadSettingString(name, defaultValue, status);
}

void CRegistryAcc::WriteInt(const QString& name, int value) {
    plat::WriteSettingInt(name, value);
}

void CRegistryAcc::WriteString(const QString& name, const QString& value) {
    plat::WriteSettingString(name, value);
}

int CRegistryAcc::GetPort(uint16_t* status) {
    uint16_t st = plat::SETTING_READ;
    const int port = ReadInt(QStringLiteral("Port"), 1, &st);
    // A value that names no port is not replaced by COM 1: talking to another device than
    // the one set would be worse than talking to none.
    if (st == plat::SETTING_UNUSABLE || (st == plat::SETTING_READ && !plat::IsComPortNumber(port))) {
        st = plat::SETTING_UNUSABLE;
        if (status) *status = st;
        return 0;
    }
    if (status) *status = st;
    return port;
}
void CRegistryAcc::SetPort(int port) {
    // Keeps the low 8 bits: 257 is stored as 1 and 256 as 0, which GetPort then reports as
    // unusable.
    WriteInt(QStringLiteral("Port"), port & 0xFF);
}
int CRegistryAcc::GetPortBT(uint16_t* status) {
    const int port = ReadInt(QStringLiteral("PortBT"), 0, status);
    // A number outside 1 to 255 becomes 0, but the status is left as ReadInt set it.
    return plat::IsComPortNumber(port) ? port : 0;
}
void CRegistryAcc::SetPortBT(int port) {
    WriteInt(QStringLiteral("PortBT"), plat::IsComPortNumber(port) ? port : 0);
}
int CRegistryAcc::GetComType(uint16_t* status) {
    return ReadInt(QStringLiteral("ComType"), 0, status);
}
void CRegistryAcc::SetComType(int type) {
    WriteInt(QStringLiteral("ComType"), type);
}

int CRegistryAcc::GetFilterIndexFW() {
    return ReadInt(QStringLiteral("FilterIndexFW"), 0);
}
void CRegistryAcc::SetFilterIndexFW(int index) {
    WriteInt(QStringLiteral("FilterIndexFW"), index);
}
QString CRegistryAcc::GetPathFW() {
    return ReadString(QStringLiteral("PathFW"), QString());
}
void CRegistryAcc::SetPathFW(const QString& path) {
    WriteString(QStringLiteral("PathFW"), path);
}

QString CRegistryAcc::GetFolder(int n) {
    return ReadString(FolderName(n), QString());
}

void CRegistryAcc::SetFolder(int n, const QString& text) {
    // An empty text deletes the key instead of storing it, so this setter never leaves a blank
    // history entry.
    if (text.isEmpty())
        plat::RemoveSetting(FolderName(n));
    else
        WriteString(FolderName(n), text);
}

int CRegistryAcc::GetHelpType() {
    return ReadInt(QStringLiteral("HelpType"), 0);
}

int CRegistryAcc::GetLanId() {
    return ReadInt(QStringLiteral("LanId"), 0);
}
void CRegistryAcc::SetLanId(int lanId) {
    WriteInt(QStringLiteral("LanId"), lanId);
}

QString CRegistryAcc::GetPathMomKurve() {
    return ReadString(QStringLiteral("PathMomKurve"), QString());
}
void CRegistryAcc::SetPathMomKurve(const QString& path) {
    WriteString(QStringLiteral("PathMomKurve"), path);
}

namespace {

// A test-bench folder as it is stored, whatever its length: one that is too long is kept
// and refused where it would be used, with a message naming it.
QString TestBenchFolder(const QString& name, const QString& networkDefault) {
    // No status is asked for; an empty result, whether stored or absent, is replaced by the
    // network default.
    const QString path = plat::ReadSettingString(name, QString(), nullptr, -1);
    return path.isEmpty() ? networkDefault : path;
}

}  // namespace

QString CRegistryAcc::GetPruefstandPfad2() {
    return TestBenchFolder(QStringLiteral("PruefstandPfad2"), kPruefstandPfad2Default);
}
void CRegistryAcc::SetPruefstandPfad2(const QString& path) {
    WriteString(QStringLiteral("PruefstandPfad2"), path);
}

QString CRegistryAcc::GetPruefstandPfad() {
    return TestBenchFolder(QStringLiteral("PruefstandPfad"), kPruefstandPfadDefault);
}
void CRegistryAcc::SetPruefstandPfad(const QString& path) {
    WriteString(QStringLiteral("PruefstandPfad"), path);
}

QString CRegistryAcc::GetSTEDateinameText() {
    return ReadString(QStringLiteral("STEDateinameText"), QString());
}
void CRegistryAcc::SetSTEDateinameText(const QString& text) {
    WriteString(QStringLiteral("STEDateinameText"), text);
}
int CRegistryAcc::GetSTEDateinameOpt() {
    return ReadInt(QStringLiteral("STEDateinameOpt"), 0);
}
void CRegistryAcc::SetSTEDateinameOpt(int option) {
    WriteInt(QStringLiteral("STEDateinameOpt"), option);
}

QString CRegistryAcc::GetPath() {
    return ReadString(QStringLiteral("Path"), QString());
}
void CRegistryAcc::SetPath(const QString& path) {
    WriteString(QStringLiteral("Path"), path);
}
QString CRegistryAcc::GetTextfilePath() {
    return ReadString(QStringLiteral("TextfilePath"), QString());
}
void CRegistryAcc::SetTextfilePath(const QString& path) {
    WriteString(QStringLiteral("TextfilePath"), path);
}

int CRegistryAcc::GetIsIconized() {
    return ReadInt(QStringLiteral("IsIconized"), 0);
}
void CRegistryAcc::SetIsIconized(int iconized) {
    WriteInt(QStringLiteral("IsIconized"), iconized);
}
int CRegistryAcc::GetIsMaximized() {
    return ReadInt(QStringLiteral("IsMaximized"), 0);
}
void CRegistryAcc::SetIsMaximized(int maximized) {
    WriteInt(QStringLiteral("IsMaximized"), maximized);
}

QString CRegistryAcc::GetWindowPos() {
    // The default is in the "%04d %04d %04d %04d" form for left, top, right, bottom.
    return ReadString(QStringLiteral("WindowPos"), QStringLiteral("0058 0053 1177 0820"));
}
void CRegistryAcc::SetWindowPos(const QString& pos) {
    WriteString(QStringLiteral("WindowPos"), pos);
}
QString CRegistryAcc::GetWindowSplitSize() {
    return ReadString(QStringLiteral("WindowSplitSize"), QStringLiteral("266 824"));
}
void CRegistryAcc::SetWindowSplitSize(const QString& sizes) {
    WriteString(QStringLiteral("WindowSplitSize"), sizes);
}

int CRegistryAcc::GetViewState(int bit) {
    // The default 7 sets bits 0 to 2; a bit outside 0 to 15 always reads as 0.
    const int state = ReadInt(QStringLiteral("ViewState"), 7) & 0xFFFF;
    return (bit >= 0 && bit < 16 && (state >> bit) & 1) ? 1 : 0;
}

void CRegistryAcc::SetViewState(int bit, int on) {
    int state = ReadInt(QStringLiteral("ViewState"), 7) & 0xFFFF;
    // The bounds check also keeps the shift defined; an out-of-range bit leaves the state
    // unchanged.
    if (bit >= 0 && bit < 16) {
        if (on)
            state |= 1 << bit;
        else
            state &= ~(1 << bit);
    }
    // Written even when nothing changed, so the stored value is cut to 16 bits: 0x10005 with
    // SetViewState(1, 1) becomes 0x0007.
    WriteInt(QStringLiteral("ViewState"), state);
}
