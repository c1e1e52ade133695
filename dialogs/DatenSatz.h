#pragma once
// "Datensatz - Neu": how a new parameter set is built - from a typed order number with
// default parameters, from an order number keeping the parameters in memory, or by reading
// the connected actuator. The first two check the typed number and set the global order
// number (a refused one: the default for a new set; the set in memory keeps its own); the
// caller builds the set by the choice.

#include <QString>

#include "platform/Dialog.h"

class CDatenSatz : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 158;
    enum {
        IDC_RADIO_NEW = 1021,
        IDC_RADIO_KEEP = 1022,
        IDC_EDIT_NEW = 1023,
        IDC_RADIO_READ = 1024,
        IDC_EDIT_KEEP = 1025,
    };
    enum Choice { kNewFromOrderNumber = 0, kOrderNumberOnly = 1, kReadActuator = 2 };

    static constexpr const char16_t* kDefaultOrderNumber = u"8QA73305DE027CA1";
    static constexpr int kOrderNumberLength = 16;

    explicit CDatenSatz(QWidget* parent = nullptr);

    // Runs the dialog; IDOK or IDCANCEL, and the choice made (the parameter view's prompt).
    // IDCANCEL as well when the number typed to keep the parameters was refused: the set in
    // memory keeps its own order number and everything decoded from it.
    static int Ask(QWidget* parent, int& choice);

    // True when `text` follows the order-code rules of the older generation, position by
    // position (a shorter text fails at its first missing position).
    static bool IsValidOrderNumber(const QString& text);

    int m_nChoice = kNewFromOrderNumber;
    QString m_strNewOrderNumber;
    QString m_strKeepOrderNumber;
    // OK with choice 1 and a number the rules refuse: the global order number was left alone.
    bool m_bKeptOwnNumber = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange& dx) override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectChoice(int choice);
};
