#pragma once
// The small modeless window that shows a running progress bar while a Bluetooth link is
// being connected (template 368). Esc does not close it; its owner does.

#include <QString>

#include "platform/Dialog.h"

class CDiaBTConnect : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 368;
    explicit CDiaBTConnect(QWidget* parent = nullptr);
    ~CDiaBTConnect() override;

    // The message above the bar; shown at once when the window exists.
    void SetText(const QString& text);
    int ProgressStep() const { return m_nStep; }

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    void OnCancel() override {}

private:
    QString m_strText;
    int m_nStep = 0;
    bool m_bWaitCursor = false;
};
