#pragma once
// The operating system's Bluetooth pairing, as the transport needs it: whether a device is
// already paired, pairing one device, and answering the pairing requests that come in while
// it pairs. On Linux this is BlueZ over D-Bus (an Agent1 object); tests use a fake.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct BtPairingRequest {
    enum class Method { Legacy, NumericComparison, PasskeyNotification, Passkey, Other };
    QString address;  // "aa:bb:cc:dd:ee:ff", lower case
    Method method = Method::Other;
    uint32_t numeric = 0;  // the value to compare or the passkey shown
};

struct BtPairingResponse {
    bool accept = false;
    QByteArray pin;        // legacy pairing: the PIN, at most 16 characters
    uint32_t numeric = 0;  // the echoed value or passkey
};

class IBtPairing {
public:
    using Handler = std::function<BtPairingResponse(const BtPairingRequest&)>;

    // Codes of AuthenticateDevice.
    static constexpr int kPaired = 0;
    static constexpr int kAlreadyPaired = 183;
    static constexpr int kNoAdapter = 1;
    static constexpr int kFailed = 2;

    virtual ~IBtPairing() = default;
    // Starts answering pairing requests through `handler` (may be called on any thread).
    virtual bool Register(Handler handler) = 0;
    virtual void Unregister() = 0;
    // Whether the system knows the device and has it paired; nullopt when it is unknown.
    virtual std::optional<bool> FindAuthenticated(const QString& address) = 0;
    // Pairs the device; kPaired or kAlreadyPaired on success. Blocks until done.
    virtual int AuthenticateDevice(const QString& address, const QString& name) = 0;
    // Calls off a pairing that AuthenticateDevice runs (from another thread), so it returns
    // soon; returns at once itself. Nothing when no pairing runs.
    virtual void CancelAuthentication() {}
    // False when the system has no Bluetooth adapter at all.
    virtual bool HasAdapter() = 0;
};
