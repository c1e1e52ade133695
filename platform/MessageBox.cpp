#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/Strings.h"
#include "platform/Window.h"

namespace plat {
namespace {

MessagePresenter* g_presenter = nullptr;
unsigned g_lastSerial = 0;
// The boxes open now, innermost last.
std::vector<unsigned> g_open;

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    int code;
};

std::vector<ButtonDef> ButtonsOf(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

// Shows real boxes when there is a GUI, else reports on standard error.
class DefaultPresenter : public MessagePresenter {
public:
    int Show(const MessageRequest& r) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%u: %s\n", r.textId, r.text.toUtf8().constData());
            std::fflush(stderr);
            return DefaultAnswer(r.flags);
        }
        const auto buttons = ButtonsOf(r.flags);
        // On the heap and watched: should its owner close while the box is open, the owner
        // takes the box with it, and this function must not delete it a second time.
        QPointer<QMessageBox> box =
            new QMessageBox(IconOf(r.flags), r.caption, r.text, QMessageBox::NoButton, MessageOwner());
        for (const auto& b : buttons) box->addButton(b.button);
        // The window's role tells window managers and scripts which message this is.
        if (r.textId) box->setWindowRole(QStringLiteral("message-%1").arg(r.textId));
        const size_t def = std::min<size_t>((r.flags >> 8) & 0x3, buttons.size() - 1);
        box->setDefaultButton(buttons[def].button);
        m_open[r.serial] = {box, r.flags};
        const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
        m_open.erase(r.serial);
        delete box.data();
        for (const auto& b : buttons)
            if (b.button == pressed) return b.code;
        // Closed with Escape or the window button.
        for (const auto& b : buttons)
            if (b.code == IDCANCEL) return IDCANCEL;
        return buttons.size() == 1 ? buttons[0].code : IDCANCEL;
    }
    bool Withdraw(unsigned serial, int answer) override {
        const auto it = m_open.find(serial);
        if (it == m_open.end() || !it->second.box) return false;
        for (const auto& b : ButtonsOf(it->second.flags)) {
            if (b.code != answer) continue;
            // Pressed as the user would press it: the box closes now, its exec returns the button.
            QAbstractButton* button = it->second.box->button(b.button);
            if (!button) return false;
            button->click();
            return true;
        }
        return false;
    }

private:
    struct OpenBox {
        QPointer<QMessageBox> box;
        unsigned flags = MB_OK;
    };
    std::map<unsigned, OpenBox> m_open;
};

DefaultPresenter g_default;

// Every box goes through here: it gets its number and counts as open until its Show returns.
int ShowRequest(MessageRequest& r, unsigned* serial) {
    if (++g_lastSerial == 0) ++g_lastSerial;
    r.serial = g_lastSerial;
    if (serial) *serial = r.serial;
    g_open.push_back(r.serial);
    const int answer = GetMessagePresenter()->Show(r);
    g_open.erase(std::find(g_open.begin(), g_open.end(), r.serial));
    return answer;
}

QString CaptionOf(unsigned captionId) {
    if (captionId == 0) return QCoreApplication::applicationName();
    return LoadResString(captionId);
}

}  // namespace

QWidget* MessageOwner() {
    // The dialog the user is held in, else the window in front, else the main window: a box
    // with an owner stays above it, one without may open behind the program's windows.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* main = GetMainWnd();
    return main && main->isVisible() ? main->window() : nullptr;
}

int DefaultAnswer(unsigned flags) {
    const auto buttons = ButtonsOf(flags);
    const size_t def = std::min<size_t>((flags >> 8) & 0x3, buttons.size() - 1);
    return buttons[def].code;
}

MessagePresenter* GetMessagePresenter() {
    return g_presenter ? g_presenter : &g_default;
}

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

int MessageBoxRes(unsigned textId, unsigned captionId, unsigned flags) {
    return MessageBoxRes(textId, captionId, flags, nullptr);
}

int MessageBoxRes(unsigned textId, unsigned captionId, unsigned flags, unsigned* serial) {
    MessageRequest r;
    r.textId = textId;
    r.captionId = captionId;
    r.text = LoadResString(textId);
    r.caption = CaptionOf(captionId);
    r.flags = flags;
    return ShowRequest(r, serial);
}

unsigned LastMessageBoxSerial() {
    return g_lastSerial;
}

bool WithdrawMessageBox(unsigned serial, int answer) {
    if (serial == 0 || std::find(g_open.begin(), g_open.end(), serial) == g_open.end()) return false;
    return GetMessagePresenter()->Withdraw(serial, answer);
}

int MessageBoxText(const QString& text, unsigned captionId, unsigned flags, unsigned textId) {
    return MessageBoxText(text, captionId, flags, textId, nullptr);
}

int MessageBoxText(const QString& text, unsigned captionId, unsigned flags, unsigned textId, unsigned* serial) {
    MessageRequest r;
    r.textId = textId;
    r.captionId = captionId;
    r.text = text;
    r.caption = CaptionOf(captionId);
    r.flags = flags;
    return ShowRequest(r, serial);
}

int MessageBoxText(const QString& text, const QString& caption, unsigned flags) {
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    r.flags = flags;
    return ShowRequest(r, nullptr);
}

}  // namespace plat
