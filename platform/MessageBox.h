#pragma once
// Message boxes by string id, shown through one replaceable presenter.
// The return values and flags keep the classic Win32 numbers, because callers
// compare them and store them.

#include <QString>

class QWidget;

namespace plat {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// One request to show a box. Ids are 0 when the caller passed a plain text.
struct MessageRequest {
    unsigned textId = 0;
    unsigned captionId = 0;
    QString text;
    QString caption;
    unsigned flags = MB_OK;
    // The box's number while it is open (never 0, never reused), for WithdrawMessageBox.
    unsigned serial = 0;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int Show(const MessageRequest& request) = 0;
    // Takes down the box `serial`, still open further up the stack, as if its button `answer`
    // had been pressed: its Show returns `answer` once the code running in its event loop has
    // returned. False when the presenter cannot (the box keeps standing).
    virtual bool Withdraw(unsigned serial, int answer) {
        (void)serial;
        (void)answer;
        return false;
    }
};

// The presenter in force. Without one set, boxes are shown with QMessageBox when a
// QApplication exists, else written to standard error and answered with the first button.
MessagePresenter* GetMessagePresenter();
// Sets the presenter (nullptr restores the default) and returns the previous one.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);

// Text and caption from the string table; caption 0 is the program's title.
int MessageBoxRes(unsigned textId, unsigned captionId = 0, unsigned flags = MB_OK);
// The same; `*serial` gets the box's number before it opens, so that the asker can take it down
// when what it asks about has gone meanwhile (WithdrawMessageBox).
int MessageBoxRes(unsigned textId, unsigned captionId, unsigned flags, unsigned* serial);
// Takes down the open box `serial` as if `answer` had been pressed (see
// MessagePresenter::Withdraw). False when that box is no longer open or cannot be taken down.
bool WithdrawMessageBox(unsigned serial, int answer);
// The number of the last box shown (0 before the first): a caller tells from it whether a box
// came up while it ran something.
unsigned LastMessageBoxSerial();
// Text already formatted (for example from a string-table format); caption by id.
int MessageBoxText(const QString& text, unsigned captionId = 0, unsigned flags = MB_OK, unsigned textId = 0);
// The same; `*serial` gets the box's number before it opens (WithdrawMessageBox).
int MessageBoxText(const QString& text, unsigned captionId, unsigned flags, unsigned textId, unsigned* serial);
int MessageBoxText(const QString& text, const QString& caption, unsigned flags = MB_OK);

// The window a box belongs to: the modal dialog in front, else the active window, else the
// main window when the program is not the active application.
// A box is made the child of it, so it never opens behind it. Null without any window.
QWidget* MessageOwner();

// The answer a box gets when nobody is there to press a button: the default button
// for boxes with several, else the first.
int DefaultAnswer(unsigned flags);

}  // namespace plat
