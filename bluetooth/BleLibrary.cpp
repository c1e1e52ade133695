/*
 * Loads a shared library with dlopen, but only from an absolute path to an existing file. It then
 * looks up each export by name into one function table and forwards every call through that table.
 * A failed check or a failed dlopen sets the load error and leaves the table all null, and an
 * export that is not found leaves only its own entry null. Each forwarding method checks its entry
 * first, and when the entry is null it returns a fixed fallback value or does nothing. Callers can
 * therefore use the object whether or not loading worked.
 */
#include "bluetooth/BleLibrary.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBleLib, "comtorva.bt.library", QtInfoMsg)

namespace {

// The folder of the running program, from the kernel (works before QCoreApplication).
QString ProgramFolder() {
    // The kernel keeps /proc/self/exe as a link to the executable. canonicalFilePath resolves that
    // link and gives an empty string when it cannot, so the folder is empty too.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.canonicalFilePath();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

template <class Fn>
void Bind(void* module, const char* name, Fn& slot) {
    // dlsym gives null for a name the module does not export, so that slot stays null and its
    // forwarding method falls back. Fn is deduced from the slot's own pointer type.
    slot = reinterpret_cast<Fn>(dlsym(module, name));
}

}  // namespace

QString BleDllApi::DefaultPath() {
    const QString folder = ProgramFolder();
    // An empty folder gives an empty path, which the constructor then rejects as not absolute.
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QString::fromLatin1(kBleLibraryName));
}

BleDllApi::BleDllApi(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        m_loadError = QStringLiteral("not an absolute path: %1").arg(path);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        m_loadError = QStringLiteral("no such file: %1").arg(path);
        return;
    }
    // RTLD_NOW resolves all of the library's own undefined symbols now, so a missing dependency
    // fails here instead of at a later call. RTLD_LOCAL keeps the library's symbols out of the
    // global namespace.
    m_hModule = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hModule) {
        m_loadError = QString::fromLocal8Bit(dlerror());
        qCDebug(lcBleLib, "BleDllApi: %s", qPrintable(m_loadError));
        return;
    }
    // This is set once the module opens, even if some or all of the lookups below find nothing.
    // IsLoaded therefore does not mean every export is present.
    m_bLoaded = true;
    Bind(m_hModule, "StartDeviceScan", m_fn.StartDeviceScan);
    Bind(m_hModule, "StopDeviceScan", m_fn.StopDeviceScan);
    Bind(m_hModule, "PollDevice", m_fn.PollDevice);
    Bind(m_hModule, "ScanServices", m_fn.ScanServices);
    Bind(m_hModule, "PollService", m_fn.PollService);
    Bind(m_hModule, "ScanSpecService", m_fn.ScanSpecService);
    Bind(m_hModule, "ScanCharacteristics", m_fn.ScanCharacteristics);
    Bind(m_hModule, "PollCharacteristic", m_fn.PollCharacteristic);
    Bind(m_hModule, "SubscribeCharacteristic", m_fn.SubscribeCharacteristic);
    Bind(m_hModule, "SubscribeBTSPPAttribute", m_fn.SubscribeBTSPPAttribute);
    Bind(m_hModule, "PairDevice", m_fn.PairDevice);
    Bind(m_hModule, "DisconnectDevice", m_fn.DisconnectDevice);
    Bind(m_hModule, "GetError", m_fn.GetError);
    Bind(m_hModule, "GetTrace", m_fn.GetTrace);
    Bind(m_hModule, "GetLastConnectionError", m_fn.GetLastConnectionError);
    Bind(m_hModule, "Quit", m_fn.Quit);
    Bind(m_hModule, "SendData", m_fn.SendData);
    Bind(m_hModule, "PollData", m_fn.PollData);
}

// No module handle is kept here, so Unload only clears the table and skips dlclose.
BleDllApi::BleDllApi(const BleFunctionTable& table) : m_bLoaded(true), m_fn(table) {}

BleDllApi::~BleDllApi() {
    Unload();
}

void BleDllApi::Unload() {
    // The table is cleared before dlclose, so no entry still points into the module once it is
    // closed. A second Unload finds a null handle and only resets the fields.
    m_fn = BleFunctionTable{};
    if (m_hModule) dlclose(m_hModule);
    m_hModule = nullptr;
    m_bLoaded = false;
}

void BleDllApi::StartDeviceScan() {
    if (m_fn.StartDeviceScan) m_fn.StartDeviceScan();
}
void BleDllApi::StopDeviceScan() {
    if (m_fn.StopDeviceScan) m_fn.StopDeviceScan();
}
int BleDllApi::PollDevice(void* record, bool block) {
    // When the export is missing this returns 2. The other int forwarders use their own fallbacks:
    // PollService returns 5, and GetError and GetLastConnectionError return 0.
    return m_fn.PollDevice ? m_fn.PollDevice(record, block) : 2;
}
void BleDllApi::ScanServices(const char16_t* deviceId, bool block) {
    if (m_fn.ScanServices) m_fn.ScanServices(deviceId, block);
}
int BleDllApi::PollService(const char16_t* deviceId, void* record, bool block) {
    return m_fn.PollService ? m_fn.PollService(deviceId, record, block) : 5;
}
bool BleDllApi::ScanSpecService(const char16_t* deviceId, const char16_t* service, bool block) {
    return m_fn.ScanSpecService ? m_fn.ScanSpecService(deviceId, service, block) : false;
}
void BleDllApi::ScanCharacteristics(const char16_t* deviceId, const char16_t* service) {
    if (m_fn.ScanCharacteristics) m_fn.ScanCharacteristics(deviceId, service);
}
int BleDllApi::PollCharacteristic(void* record, bool block) {
    return m_fn.PollCharacteristic ? m_fn.PollCharacteristic(record, block) : 2;
}
int BleDllApi::SubscribeCharacteristic(const char16_t* deviceId, const char16_t* service,
                                       const char16_t* characteristic, bool block) {
    return m_fn.SubscribeCharacteristic ? m_fn.SubscribeCharacteristic(deviceId, service, characteristic, block) : 2;
}
int BleDllApi::SubscribeBTSPPAttribute(const char16_t* deviceId, const char16_t* sppUuid, int32_t attribute,
                                       bool block) {
    return m_fn.SubscribeBTSPPAttribute ? m_fn.SubscribeBTSPPAttribute(deviceId, sppUuid, attribute, block) : 2;
}
bool BleDllApi::PairDevice(const char16_t* deviceId) {
    return m_fn.PairDevice ? m_fn.PairDevice(deviceId) : false;
}
void BleDllApi::DisconnectDevice(const char16_t* deviceId, bool lowEnergy) {
    if (m_fn.DisconnectDevice) m_fn.DisconnectDevice(deviceId, lowEnergy);
}
int BleDllApi::GetError(void* buffer) {
    return m_fn.GetError ? m_fn.GetError(buffer) : 0;
}
void BleDllApi::GetTrace(char* buffer4096) {
    if (m_fn.GetTrace) m_fn.GetTrace(buffer4096);
}
int BleDllApi::GetLastConnectionError(void* buffer) {
    return m_fn.GetLastConnectionError ? m_fn.GetLastConnectionError(buffer) : 0;
}
void BleDllApi::Quit(int code) {
    if (m_fn.Quit) m_fn.Quit(code);
}
int BleDllApi::SendData(BleDataPacket* packet, bool block) {
    return m_fn.SendData ? m_fn.SendData(packet, block) : 2;
}
bool BleDllApi::PollData(BleDataPacket* packet, bool block) {
    // With PollData missing this reports false, so no packet is ever delivered.
    return m_fn.PollData ? m_fn.PollData(packet, block) : false;
}
