#include "dialogs/DatenSatz.h"

#include <QEvent>
#include <iterator>

#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "platform/MessageBox.h"

namespace {

constexpr unsigned IDS_WRONG_ORDER_NUMBER = 10011;

bool OneOf(QChar c, const char* set) {
    for (; *set; ++set)
        if (c == QLatin1Char(*set)) return true;
    return false;
}

bool InRange(QChar c, char first, char last) {
    return c >= QLatin1Char(first) && c <= QLatin1Char(last);
}

// Position 7 (the size) against position 6 (the frame size).
bool SizeFitsFrame(QChar size, QChar frame) {
    switch (size.unicode()) {
        case '0':
            return frame == u'1';
        case '1':
            return OneOf(frame, "123");
        case '2':
            return OneOf(frame, "34");
        case '3':
            return OneOf(frame, "345");
        case '4':
            return OneOf(frame, "56");
        case '5':
            return frame == u'7';
        case '6':
            return frame == u'8';
        default:
            return false;
    }
}

// Position 9 against positions 5 and 6.
bool Position9Holds(QChar c, QChar p5, QChar p6) {
    if (OneOf(p5, "01")) {
        switch (c.unicode()) {
            case 'A':
                return p6 == u'8';
            case 'B':
                return OneOf(p6, "78");
            case 'C':
                return p6 != u'8';
            case 'D':
                return !OneOf(p6, "78");
            case 'E':
                return !OneOf(p6, "678");
            default:
                return false;
        }
    }
    // Position 5 is '5' or '6' here (checked before).
    return (c == u'A' && OneOf(p6, "78")) || (c == u'C' && p6 != u'7');
}

bool Position10Holds(QChar c, QChar p5, QChar p6) {
    if (!InRange(c, 'A', 'F')) return false;
    if (OneOf(c, "AD")) return OneOf(p6, "123");
    if (OneOf(p6, "12")) return false;
    return !(OneOf(p5, "56") && p6 == u'3');
}

bool Position15Holds(QChar c, QChar p5, QChar p13) {
    if (!InRange(c, 'A', 'G')) return false;
    if (OneOf(c, "BC")) return OneOf(p5, "56");
    if (InRange(c, 'D', 'G')) return OneOf(p13, "24");
    return true;
}

}  // namespace

CDatenSatz::CDatenSatz(QWidget* parent) : plat::CDialog(IDD, parent) {}

int CDatenSatz::Ask(QWidget* parent, int& choice) {
    CDatenSatz dlg(parent);
    const int result = dlg.DoModal();
    choice = dlg.m_nChoice;
    // A number refused for the set in memory leaves that set as it is: nothing to build.
    if (result == plat::IDOK && dlg.m_bKeptOwnNumber) return plat::IDCANCEL;
    return result;
}

bool CDatenSatz::IsValidOrderNumber(const QString& text) {
    if (text.size() < kOrderNumberLength) return false;
    // p[1] .. p[16] as the positions are counted on the type plate.
    QChar p[kOrderNumberLength + 1];
    for (int i = 0; i < kOrderNumberLength; ++i) p[i + 1] = text[i];
    return p[1] == u'8' && p[2] == u'Q' && OneOf(p[3], "ABC") && p[4] == u'5' && OneOf(p[5], "0156") &&
           InRange(p[6], '1', '8') && SizeFitsFrame(p[7], p[6]) && OneOf(p[8], "02359") &&
           Position9Holds(p[9], p[5], p[6]) && Position10Holds(p[10], p[5], p[6]) && OneOf(p[11], "01") &&
           InRange(p[12], '0', '3') && InRange(p[13], '0', '4') && InRange(p[14], 'A', 'F') &&
           Position15Holds(p[15], p[5], p[13]) && (InRange(p[16], '0', '4') || p[16] == u'9');
}

bool CDatenSatz::OnInitDialog() {
    m_nChoice = kNewFromOrderNumber;
    m_bKeptOwnNumber = false;
    m_strNewOrderNumber = QString::fromUtf16(kDefaultOrderNumber);
    m_strKeepOrderNumber = FixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber));
    plat::CDialog::OnInitDialog();
    // Clicking into an edit picks its choice; the controls are new for every DoModal.
    for (int id : {IDC_EDIT_NEW, IDC_EDIT_KEEP})
        if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(this);
    return true;
}

void CDatenSatz::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Radio(dx, IDC_RADIO_NEW, m_nChoice);
    plat::DDX_Text(dx, IDC_EDIT_NEW, m_strNewOrderNumber);
    plat::DDV_MaxChars(dx, m_strNewOrderNumber, kOrderNumberLength);
    plat::DDX_Text(dx, IDC_EDIT_KEEP, m_strKeepOrderNumber);
    plat::DDV_MaxChars(dx, m_strKeepOrderNumber, kOrderNumberLength);
}

bool CDatenSatz::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == GetDlgItem(IDC_EDIT_NEW))
            SelectChoice(kNewFromOrderNumber);
        else if (watched == GetDlgItem(IDC_EDIT_KEEP))
            SelectChoice(kOrderNumberOnly);
    }
    return plat::CDialog::eventFilter(watched, event);
}

void CDatenSatz::SelectChoice(int choice) {
    if (!UpdateData(true)) return;
    m_nChoice = choice;
    UpdateData(false);
}

void CDatenSatz::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(plat::IDOK);
    if (m_nChoice != kNewFromOrderNumber && m_nChoice != kOrderNumberOnly) return;
    // The dialog is closed by now: the message stands on its own.
    const QString& typed = m_nChoice == kNewFromOrderNumber ? m_strNewOrderNumber : m_strKeepOrderNumber;
    QString number = typed;
    if (!IsValidOrderNumber(typed)) {
        plat::MessageBoxRes(IDS_WRONG_ORDER_NUMBER, 0, plat::MB_OK);
        // The parameters in memory belong to their own order number (a VELOR set's never passes
        // these rules, the one proposed here included): a number of another actuator's kind
        // would be decoded over them and written with them. Only a new set takes the default.
        if (m_nChoice == kOrderNumberOnly) {
            m_bKeptOwnNumber = true;
            return;
        }
        number = QString::fromUtf16(kDefaultOrderNumber);
    }
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), number);
}
