#pragma once
// The one transfer-progress window as the job steps see it. The dialog layer installs the
// real window (CDiaSer); without one every call does nothing, and tests install a recorder.

#include <QString>
#include <cstdint>

class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Shows the window with `text` as its caption and a bar from 0 to `range` at 0.
    virtual void Start(const QString& text, uint16_t range) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void HideText() = 0;
    // Takes the window down; harmless when there is none.
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    // The user confirmed Cancel (g_bAbortRequested).
    virtual bool IsAbortRequested() const;
    // The Cancel question is open: its answer is still to come.
    virtual bool IsAsking() const { return false; }
};

// The installed window, or a silent stand-in when none is installed. Never null.
TransferProgress& TransferWindow();
// Returns the one installed before; nullptr uninstalls.
TransferProgress* InstallTransferWindow(TransferProgress* window);
