/*
 * Runs the Bluetooth device search as a timer-driven state machine, then a connect on a second
 * timer. OnInitDialog arms the search, and each OnTimer tick moves m_nSearchPhase from starting
 * discovery, through polling and list refreshes, to a watch of about 30 s for later changes. OnOK
 * stores the chosen address, starts the connect on the link and opens a CDiaBTConnect window; the
 * connect timer then follows the transport's connection state and ends the dialog. m_mutex guards
 * the selected address and the device map, and m_bConnecting blocks a second connect until DoModal
 * or OnCancel clears it.
 */
#include "dialogs/DiaBTDevices.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>

#include "dialogs/DiaBTConnect.h"
#include "jobs/JobGlobals.h"
#include "link/ComIO.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {
constexpr int IDC_BT_LIST = 1772;
constexpr int IDC_BT_STATUS = 1774;
constexpr int IDC_BT_PROGRESS = 1775;
constexpr unsigned kTimerSearch = 1;
constexpr unsigned kTimerConnect = 2;
constexpr unsigned IDS_BT_CONNECTING = 10760;
constexpr unsigned IDS_BT_SEARCHING = 10761;
constexpr unsigned IDS_BT_NO_ADAPTER = 60511;
}  // namespace

CDiaBTDevices::CDiaBTDevices(QWidget* parent, CComIO& link, std::function<void(int)> setInterfaceType)
    : plat::CDialog(IDD, parent), m_link(link), m_setInterfaceType(std::move(setInterfaceType)) {}

CDiaBTDevices::~CDiaBTDevices() {
    CloseConnectDialog();
    SetWaitCursor(false);
}

int CDiaBTDevices::DoModal() {
    const int result = plat::CDialog::DoModal();
    // Whatever ended the modal loop (the connect timer's EndDialog, OnCancel or a close), the
    // timers, the connect window, the wait cursor and discovery are stopped here, and
    // m_bConnecting is cleared so that a later run starts free.
    KillTimer(kTimerSearch);
    KillTimer(kTimerConnect);
    CloseConnectDialog();
    SetWaitCursor(false);
    StopSearch();  // the adapter does not go on scanning for a list nobody sees
    m_bConnecting = false;
    return result;
}

void CDiaBTDevices::StopSearch() {
    BTComVelor& bt = m_link.Transport();
    if (bt.IsDiscovering()) bt.StopDiscovery();
}

QTreeWidget* CDiaBTDevices::List() const {
    return GetDlgItemAs<QTreeWidget>(IDC_BT_LIST);
}

QString CDiaBTDevices::SelectedAddress() const {
    std::lock_guard lock(m_mutex);
    return m_strSelectedAddress;
}

QString CDiaBTDevices::SelectedRowAddress() const {
    QTreeWidget* list = List();
    if (!list) return {};
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? QString() : rows.first()->text(1);
}

void CDiaBTDevices::SetWaitCursor(bool on) {
    // The flag pairs set and restore, so repeated calls with the same value push the override
    // cursor only once, and the destructor's SetWaitCursor(false) undoes a cursor still set.
    if (on == m_bWaitCursor) return;
    m_bWaitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CDiaBTDevices::ShowStatus(unsigned textId) {
    ShowDlgItem(IDC_BT_STATUS, true);
    SetDlgItemText(IDC_BT_STATUS, plat::LoadResString(textId));
}

bool CDiaBTDevices::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    if (QTreeWidget* list = List()) {
        list->setColumnCount(5);
        list->setHeaderLabels({plat::LoadResString(10525), plat::LoadResString(10526), plat::LoadResString(10524),
                               QStringLiteral("RSSI (dBm)"), QStringLiteral("Typ")});
        const int widths[] = {140, 140, 70, 90, 90};
        for (int c = 0; c < 5; ++c) list->setColumnWidth(c, widths[c]);
        list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
        list->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // A header click sorts by that column's text, case-sensitive.
        list->header()->setSectionsClickable(true);
        list->header()->setSortIndicatorShown(true);
        // Sorts by the clicked column in the order the header indicator shows when the indicator
        // is on that column, otherwise ascending.
        connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
            const Qt::SortOrder order = list->header()->sortIndicatorSection() == column
                                            ? list->header()->sortIndicatorOrder()
                                            : Qt::AscendingOrder;
            list->sortItems(column, order);
        });
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
    }
    if (auto* bar = GetDlgItemAs<QProgressBar>(IDC_BT_PROGRESS)) {
        // The search and connect ticks set the bar to their counter modulo 150, so the bar wraps
        // instead of stopping: a count of 151 shows 1.
        bar->setRange(0, 150);
        bar->setValue(0);
    }
    // OK stays disabled until OnItemChanged sees a selected row.
    EnableDlgItem(plat::IDOK, false);
    m_nSearchPhase = 1;
    {
        std::lock_guard lock(m_mutex);
        m_strSelectedAddress.clear();
    }
    // Phase 1 runs on the first tick, 200 ms later, so the dialog is already showing when
    // discovery starts.
    SetTimer(kTimerSearch, 200);
    return true;
}

void CDiaBTDevices::OnTimer(unsigned id) {
    // Each tick kills its own timer, so every phase that should go on re-arms it; a phase that
    // does not re-arm ends that chain, as phase 4 does once its idle count runs out.
    KillTimer(id);
    BTComVelor& bt = m_link.Transport();
    auto* bar = GetDlgItemAs<QProgressBar>(IDC_BT_PROGRESS);
    if (id == kTimerSearch) {
        switch (m_nSearchPhase) {
            case 1:
                SetWaitCursor(true);
                m_nSearchCount = 0;
                ShowStatus(IDS_BT_SEARCHING);
                bt.StartDiscovery();
                SetTimer(kTimerSearch, 200);
                m_nSearchPhase = 2;
                break;
            case 2: {
                // State 2 means discovery has finished, and 1 means the device list changed; any
                // other value only advances the bar.
                const int state = bt.PollDiscoveryState();
                if (state == 2) {
                    m_nSearchPhase = 3;
                } else {
                    if (state == 1) RefreshList();
                    if (bar) bar->setValue(m_nSearchCount % 150);
                    ++m_nSearchCount;
                    ShowStatus(IDS_BT_SEARCHING);
                }
                SetTimer(kTimerSearch, 200);
                break;
            }
            case 3:
                SetWaitCursor(false);
                if (bar) bar->setValue(0);
                RefreshList();
                m_nSearchPhase = 4;
                m_nIdleCount = 0;
                // Without an adapter the search cannot have found anything: say why.
                ShowStatus(bt.HasAdapter() ? IDS_BT_SEARCHING : IDS_BT_NO_ADAPTER);
                SetTimer(kTimerSearch, 200);
                break;
            case 4:
                if (bt.PollDiscoveryState() == 1) {
                    RefreshList();
                    m_nIdleCount = 0;
                }
                // The list follows changes for about 30 s after the last one.
                if (++m_nIdleCount < 60) SetTimer(kTimerSearch, 500);
                break;
            default:
                break;
        }
        return;
    }
    if (id != kTimerConnect) return;
    switch (m_nConnectPhase) {
        // Phase 0 is armed by OnOK; it resets the bar counter and keeps OK disabled while the
        // connect runs.
        case 0:
            m_nConnectPhase = 1;
            m_nSearchCount = 0;
            ShowStatus(IDS_BT_CONNECTING);
            EnableDlgItem(plat::IDOK, false);
            SetTimer(kTimerConnect, 200);
            break;
        case 1: {
            // 0 means still connecting, 1 means connected, and anything else means failed. Both
            // outcomes lead to phase 2, which ends the dialog with IDOK, so a failed connect also
            // returns IDOK after its message.
            const uint8_t state = bt.GetConnectionState();
            if (state == 0) {
                if (bar) bar->setValue(m_nSearchCount % 150);
                ++m_nSearchCount;
                ShowStatus(IDS_BT_CONNECTING);
            } else if (state == 1) {
                m_nConnectPhase = 2;
            } else {
                CloseConnectDialog();
                plat::MessageBoxText(QStringLiteral("Connection with BT-device failed!!!"));
                m_nConnectPhase = 2;
            }
            SetTimer(kTimerConnect, 200);
            break;
        }
        case 2:
            CloseConnectDialog();
            ShowStatus(IDS_BT_CONNECTING);
            EndDialog(plat::IDOK);
            break;
        default:
            break;
    }
}

void CDiaBTDevices::RefreshList() {
    // The lock is held for the whole rebuild, so OnOK cannot read the map or the address halfway
    // through.
    std::lock_guard lock(m_mutex);
    m_link.Transport().GetDeviceList(m_DeviceMap);
    QTreeWidget* list = List();
    if (m_DeviceMap.empty() || !list) return;  // an empty map leaves the rows as they are

    // While set, the selection signals fired by clear() and by the rebuild do not reach
    // OnItemChanged, so they can neither overwrite the stored address nor enable OK.
    m_bUpdating = true;
    // The address is read before clear() removes the rows. A row with that address is reselected
    // and scrolled to; otherwise the old scroll position is restored.
    const QString selected = SelectedRowAddress();
    if (!selected.isEmpty()) m_strSelectedAddress = selected;
    list->setUpdatesEnabled(false);
    const int top = list->verticalScrollBar()->value();
    list->clear();
    QTreeWidgetItem* reselect = nullptr;
    for (const auto& [address, entry] : m_DeviceMap) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, entry.name);
        row->setText(1, entry.address);
        row->setText(2, entry.connected ? QStringLiteral("Connected") : QStringLiteral("Found"));
        // Only values from -99 to 99 are shown as numbers; for example, 127 or -100 shows "---".
        row->setText(3, entry.signalStrength >= -99 && entry.signalStrength <= 99
                            ? QString::number(entry.signalStrength)
                            : QStringLiteral("---"));
        row->setText(4, entry.lowEnergy ? QStringLiteral("Low Energy") : QStringLiteral("Classic"));
        row->setTextAlignment(2, Qt::AlignCenter);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        if (!m_strSelectedAddress.isEmpty() && entry.address == m_strSelectedAddress) reselect = row;
    }
    if (reselect) {
        list->setCurrentItem(reselect);
        reselect->setSelected(true);
        list->scrollToItem(reselect);
    } else {
        list->verticalScrollBar()->setValue(top);  // the old scroll position comes back
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
    m_bUpdating = false;
}

void CDiaBTDevices::OnItemChanged() {
    if (m_bUpdating) return;
    const QString address = SelectedRowAddress();
    // A change that leaves no row selected keeps the stored address and the OK state as they are.
    if (List() && List()->selectedItems().isEmpty()) return;
    std::lock_guard lock(m_mutex);
    // While a connect runs the chosen device stays the one being connected: the transport
    // has one link, and the dialog reports the device that link goes to.
    if (m_bConnecting) return;
    if (!address.isEmpty()) m_strSelectedAddress = address;
    EnableDlgItem(plat::IDOK, true);
}

void CDiaBTDevices::OnOK() {
    // A second "Verbinden" (Enter, or a button enabled some other way) while a connect runs
    // is refused: it would store another device while the running step links the first one.
    if (m_bConnecting) return;
    // A running job owns the link: no connect switches it under the job. The dialog stays
    // open, so the connect can follow once the job has ended.
    if (RefuseLinkChangeDuringJob()) return;
    std::unique_lock lock(m_mutex);
    const QString row = SelectedRowAddress();
    if (!row.isEmpty()) m_strSelectedAddress = row;
    // The current row takes precedence over the stored address. An address that is no longer in
    // the map ends the dialog with IDOK without a connect.
    auto it = m_strSelectedAddress.isEmpty() ? m_DeviceMap.end() : m_DeviceMap.find(m_strSelectedAddress);
    if (it == m_DeviceMap.end()) {
        lock.unlock();
        EndDialog(plat::IDOK);  // nothing (left) to connect to
        return;
    }
    BTComVelor& bt = m_link.Transport();
    // Unfinished discovery is stopped and the search timer killed, so the list no longer refreshes
    // during the connect; the connect is issued after a 100 ms pause.
    if (bt.PollDiscoveryState() != 2) {
        bt.StopDiscovery();
        plat::Sleep(100);
        KillTimer(kTimerSearch);
    }
    const BtDeviceEntry entry = it->second;
    // Connected to another actuator: the transport leaves that one before it connects to this
    // one. Only the very device already connected is not connected again.
    const bool connectedToThis = bt.GetConnectionState() == 1 && bt.DeviceId() == entry.deviceId.left(247);
    // With an empty device id no connect is issued, yet the connect phases still run and report
    // the transport's current state.
    if (!entry.deviceId.isEmpty() && !connectedToThis) m_link.ConnectBluetooth(entry.deviceId);

    QString message = plat::LoadResString(10762);
    // The device name replaces the "%s" placeholder in the loaded text.
    message.replace(QLatin1String("%s"), entry.name);
    message += QStringLiteral("\n\n") + plat::LoadResString(10763);
    CloseConnectDialog();
    m_pConnectDlg = std::make_unique<CDiaBTConnect>(this);
    m_pConnectDlg->SetText(message);
    // If Create fails, no window is shown, but the connect phases still run.
    if (m_pConnectDlg->Create(this)) {
        m_pConnectDlg->show();
        QRect frame = m_pConnectDlg->frameGeometry();
        frame.moveCenter(frameGeometry().center());
        m_pConnectDlg->move(frame.topLeft());
    }
    m_nConnectPhase = 0;
    m_bConnecting = true;
    EnableDlgItem(plat::IDOK, false);
    SetTimer(kTimerConnect, 200);
    // The callback gets 1 for a Low Energy device and 2 for a classic one.
    if (m_setInterfaceType) m_setInterfaceType(entry.lowEnergy ? 1 : 2);
    // The dialog stays open until the connect has an outcome.
}

void CDiaBTDevices::OnCancel() {
    KillTimer(kTimerSearch);
    KillTimer(kTimerConnect);
    CloseConnectDialog();
    // The search ends with the dialog, so the next one starts afresh; the reset also ends a
    // connect under way, pairing included.
    StopSearch();
    // The reset runs even when no connect was started.
    m_link.ResetBluetooth();
    m_bConnecting = false;
    EndDialog(plat::IDCANCEL);
}

void CDiaBTDevices::CloseConnectDialog() {
    if (!m_pConnectDlg) return;
    // The window is destroyed only if it still exists; reset() then deletes the object.
    if (m_pConnectDlg->IsWindow()) m_pConnectDlg->DestroyWindow();
    m_pConnectDlg.reset();
}

int RunBluetoothSearch(QWidget* view, std::function<void(int)> setInterfaceType) {
    // Without a parent view, no dialog is created and the result is 0.
    if (!view) return 0;
    CDiaBTDevices dlg(view, g_ComIO, std::move(setInterfaceType));
    return dlg.DoModal();
}
