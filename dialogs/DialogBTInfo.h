#pragma once
// "Bluetooth andere Hersteller": how to use a Bluetooth adapter of another maker. Fixed text;
// every way of closing it ends it.

#include "platform/Dialog.h"

class CDialogBTInfo : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 288;
    explicit CDialogBTInfo(QWidget* parent = nullptr) : plat::CDialog(IDD, parent) {}
};
