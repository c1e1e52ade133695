#pragma once
// "Austausch Stellungsgeber (niP/MWG)": leads service staff through a transmitter exchange in
// three steps: read the transmitter data (job 22), replace the transmitter with the supply
// off, write the data back (job 23, which shifts both end positions by the difference
// between the new and the old transmitter reading).

#include "platform/Dialog.h"

class CDiaNIPTausch : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 301;
    enum {
        IDC_BUTTON_READ = 1214,
        IDC_BUTTON_READY = 1535,
        IDC_BUTTON_WRITE = 1536,
        IDC_HEADING_REPLACE = 1537,
        IDC_HEADING_READ = 1538,
        IDC_HEADING_WRITE = 1539,
        IDC_TEXT_REPLACE = 1540,
        IDC_TEXT_HANDWHEEL = 1541,
        IDC_TEXT_WRITE = 1542,
        IDC_TEXT_READ = 1543,
    };
    // Timer 1 waits for the read, timer 2 for the write.
    enum { kTimerRead = 1, kTimerWrite = 2 };
    static constexpr uint32_t kPollMs = 200;

    explicit CDiaNIPTausch(QWidget* parent = nullptr);

    // The step whose controls are enabled: 1 read, 2 replace, 3 write, 4 done (none).
    int CurrentStep() const { return m_nStep; }

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;

private:
    void OnButtonRead();
    void OnButtonReady();
    void OnButtonWrite();
    void ShowStep(int step);

    int m_nStep = 0;
};
