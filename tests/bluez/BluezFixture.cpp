/*
 * Prepares each BlueZ test, in this order: the shared GUI app, a temporary settings folder that
 * the program finds through XDG_CONFIG_HOME, a started mock on the private system bus, a log
 * capture, and finally the program's transport rebuilt on Qt watchers and BlueZ pairing. TearDown
 * undoes these steps in reverse. LogCapture sends every Qt message into one mutex-guarded list.
 * The dialog fixture drives a modal dialog through a zero-delay timer that it posts before
 * DoModal.
 */
#include "bluez/BluezFixture.h"

#include <QTimer>
#include <QTreeWidget>

namespace bluez_test {

namespace {

std::mutex g_logMutex;
QStringList g_lines;
LogCapture* g_capture = nullptr;

// Ends the private bus once every test of the program has run.
class BusTeardown : public ::testing::Environment {
public:
    void TearDown() override { StopPrivateSystemBus(); }
};
// gtest runs the registered environment's TearDown once, after every test, so the bus daemon
// outlives the single tests.
[[maybe_unused]] ::testing::Environment* const g_busTeardown = ::testing::AddGlobalTestEnvironment(new BusTeardown);

}  // namespace

LogCapture::LogCapture() {
    {
        std::lock_guard lock(g_logMutex);
        g_lines.clear();
        g_capture = this;
    }
    // Later rules win. All debug output is switched on, Qt's own debug is switched off, and then
    // qt.bluetooth debug is switched back on.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false\nqt.bluetooth*.debug=true"));
    m_previous = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard lock(g_logMutex);
    g_capture = nullptr;
}

QStringList LogCapture::Lines() const {
    std::lock_guard lock(g_logMutex);
    return g_lines;
}

void LogCapture::Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(g_logMutex);
    // A message without a category gets an empty prefix. For example, category "bt" with text "x"
    // gives "bt x".
    g_lines << QString::fromLatin1(context.category ? context.category : "") + u' ' + text;
}

void BluezFixture::SetUp() {
    testing_support::GuiApp();
    ASSERT_TRUE(settings.isValid());
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QString error;
    ASSERT_TRUE(mock.Start(&error)) << error.toStdString();
    ASSERT_TRUE(mock.ServesProgramsSystemBus()) << "the program's system bus is not the private one";
    logs = std::make_unique<LogCapture>();
    // The transport is rebuilt last, once the mock and the capture are up, so the capture sees its
    // start.
    g_ComIO.Transport().Reinitialize(Environment());
}

void BluezFixture::TearDown() {
    // The transport drops the Qt watchers and the pairing before the mock stops.
    g_ComIO.Transport().Reinitialize(BtEnvironment{});
    g_nInterfaceType = 0;
    logs.reset();
    mock.Stop();
}

BtEnvironment BluezFixture::Environment() {
    BtEnvironment env = lib.Environment(10.0);
    env.makeWatchers = [] { return MakeQtBluetoothWatchers(); };
    env.makePairing = [] { return std::make_unique<BtPairingBlueZ>(); };
    return env;
}

bool BluezFixture::WaitForListed(BTComVelor& bt, const QString& address) {
    return WaitFor([&] {
        BtDeviceMap devices;
        bt.GetDeviceList(devices);
        return devices.count(address.toLower()) != 0;
    });
}

int BluezDialogFixture::Run(CDiaBTDevices& dlg, const std::function<void()>& script) {
    // The timer fires only once DoModal's loop runs. A script that leaves the dialog open gets it
    // cancelled, so DoModal always returns.
    QTimer::singleShot(0, &dlg, [&dlg, script] {
        script();
        if (dlg.isVisible()) dlg.EndDialog(plat::IDCANCEL);
    });
    return dlg.DoModal();
}

bool BluezDialogFixture::WaitTicking(const std::function<bool()>& condition) {
    return WaitFor(condition, 30000, [this] { Tick(); });
}

QStringList BluezDialogFixture::Rows(CDiaBTDevices& dlg, int column) {
    QStringList cells;
    auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
    for (int r = 0; list && r < list->topLevelItemCount(); ++r) cells << list->topLevelItem(r)->text(column);
    return cells;
}

bool BluezDialogFixture::SelectRow(CDiaBTDevices& dlg, const QString& address) {
    auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
    for (int r = 0; list && r < list->topLevelItemCount(); ++r) {
        if (list->topLevelItem(r)->text(1) != address) continue;
        list->setCurrentItem(list->topLevelItem(r));
        return true;
    }
    return false;
}

}  // namespace bluez_test
