// Opening and closing the link, the frame send, and the Bluetooth entry points.

#include "link/ComIO.h"

#include <QLoggingCategory>

#include "model/DocumentState.h"
#include "model/FactoryValues.h"
#include "model/ParameterSet.h"
#include "platform/TickClock.h"

Q_LOGGING_CATEGORY(lcComIO, "comtorva.comio")

CComIO g_ComIO;

CComIO::CComIO() {
    m_Timeouts = {plat::MAXDWORD, plat::MAXDWORD, 100, 14, 100};
    g_nInterfaceType = 0;
}

CComIO::~CComIO() = default;

int CComIO::InitComPort(uint8_t port) {
    const Path path = CurrentPath();
    if (path == Path::None) return 0;
    if (path == Path::Bluetooth) {
        // The Bluetooth connection outlives a job; only the first open after a close
        // runs the handshake and so gets a fresh mask.
        if (m_bBtOpen == 0) {
            m_bBtOpen = KeyExchange();
            return m_bBtOpen;
        }
        g_bAwaitingAnswer = 0;
        return 1;
    }
    if (port == 0) {
        if (m_hPort) m_hPort->Close();
        m_hPort.reset();
        m_nOpenResult = 0;
        return 0;
    }

    const uint32_t start = plat::GetTickCount();
    // A Bluetooth virtual port takes long to come back after a close.
    const uint32_t window = g_nComType == 2 ? 30000 : 1000;
    if (g_nComType == 2 && plat::TicksSince(m_dwCloseTime, start) < 35) plat::Sleep(600);
    bool opened = false;
    for (;;) {
        if (OpenPort(port)) {
            opened = true;
            break;
        }
        plat::Sleep(100);
        if (m_LastOpenError.code == 0) break;
        if (plat::TicksSince(start, plat::GetTickCount()) >= window) break;
    }
    if (!opened) {
        qCDebug(lcComIO, "CComIO::InitComPort - ERROR: ErrNr: %d Time: %d.", m_LastOpenError.code,
                static_cast<int>(plat::TicksSince(start, plat::GetTickCount())));
    }

    plat::SerialLine line;  // 9600 8E1, flow control as the driver has it
    const bool ok = opened && SetUpPort(line);
    m_nOpenResult = ok ? 1 : 0;
    g_nComErrorCount = 0;
    g_nComErrorCount2 = ok ? 0 : 3;
    // What comes over the COM port is not the Bluetooth device's: a later connect to it is a
    // connect to another actuator.
    if (ok) m_strBtDevice.clear();
    // The handshake's outcome does not change the result of the open: an actuator that
    // hands out no mask is still talked to in the clear.
    if (ok) KeyExchange();
    return m_nOpenResult;
}

int CComIO::ReopenComPort(uint8_t port) {
    if (port == 0) {
        if (m_hPort) m_hPort->Close();
        m_hPort.reset();
        m_nOpenResult = 0;
        return 0;
    }
    plat::SerialLine line;
    line.dtr = true;
    line.rtsHandshake = false;
    const bool ok = OpenPort(port) && SetUpPort(line);
    m_nOpenResult = ok ? 1 : 0;
    g_nComErrorCount = 0;
    g_nComErrorCount2 = ok ? 0 : 3;
    return m_nOpenResult;
}

int CComIO::CloseComPort() {
    const Path path = CurrentPath();
    if (path == Path::None) return 0;
    int result = 0;
    if (path == Path::Bluetooth) {
        m_bBtOpen = 0;  // the Bluetooth connection itself stays up
        result = 1;
    } else if (m_hPort) {
        m_hPort->Purge(true, true);
        m_hPort->Close();
        m_hPort.reset();
        result = 1;
    }
    g_bAwaitingAnswer = 0;
    ResetMask();
    m_dwCloseTime = plat::GetTickCount();
    return result;
}

int CComIO::SendFrame(int flag) {
    m_dwCount = telegram::kFrameSize;
    m_TxMasked = telegram::Seal(m_TxPlain, m_Mask);
    switch (CurrentPath()) {
        case Path::Bluetooth:
            m_BT.Send(m_TxMasked.data(), m_TxMasked.size(), static_cast<uint8_t>(flag));
            return m_BT.GetSendResult() == 1 ? 1 : 0;
        case Path::Serial: {
            if (!m_hPort) return 0;
            size_t written = 0;
            const bool ok = m_hPort->Write(m_TxMasked.data(), m_TxMasked.size(), written);
            m_dwCount = static_cast<uint32_t>(written);
            return ok && written == m_TxMasked.size() ? 1 : 0;
        }
        case Path::None:
            break;
    }
    return 0;
}

int CComIO::ConnectBluetooth(const QString& deviceId) {
    // The set belongs to the actuator it was read from. Connecting to any other one (another
    // device, or this one after the set came over the COM port) ends its mark as "Trennen"
    // does, so no write acts on this actuator with that one's data until it has been read.
    // Only a connect again to the device the link already belongs to keeps it.
    if (deviceId != m_strBtDevice) {
        MarkSetLeftByLink();
        // The live temperatures were the other actuator's: the Service page's resets must not
        // send them to this one.
        g_FactoryValues.fMotorTemp = kNoValue;
        g_FactoryValues.fElectronicsTemp = kNoValue;
    }
    m_strBtDevice = deviceId;
    // A new connection (perhaps to another actuator) needs its own handshake and mask.
    m_bBtOpen = 0;
    ResetMask();
    g_nInterfaceType = m_BT.IsLowEnergy(deviceId) ? 1 : 2;
    m_BT.Connect(deviceId);
    return 1;
}

int CComIO::DisconnectBluetooth() {
    // A COM port chosen after the Bluetooth link stays the link: only the Bluetooth one ends.
    const bool serialChosen = g_nInterfaceType >= 3;
    // The set no longer belongs to a connected actuator, unless it came over the COM port
    // after its choice (an open of the COM port forgets the Bluetooth device).
    if (!serialChosen || !m_strBtDevice.isEmpty()) MarkSetLeftByLink();
    m_strBtDevice.clear();
    m_bBtOpen = 0;
    if (!serialChosen) {
        ResetMask();
        g_nInterfaceType = 0;
    }
    return m_BT.Disconnect();
}

int CComIO::ResetBluetooth() {
    m_BT.Reset();
    return 1;
}

void CComIO::ResetMask() {
    g_bLinkMasked = 0;
    m_Mask.fill(0);
}

int CComIO::ReceiveReply() {
    telegram::Frame raw{};
    uint32_t got = 0;
    const int ok = ReadWithTimeout(raw.data(), static_cast<uint32_t>(raw.size()), got, 2000);
    m_Reply = telegram::ApplyMask(raw, m_Mask);
    return ok && got == raw.size() ? 1 : 0;
}

int CComIO::ReceiveBlock() {
    uint32_t got = 0;
    const int ok = ReadWithTimeout(m_Block, sizeof m_Block, got, 2000);
    return ok && got == sizeof m_Block ? 1 : 0;
}
