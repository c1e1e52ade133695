'''Pairing through the client's agent, added to python-dbusmock's bluez5 template.

The stock template marks a device paired at once and never talks to an agent. Loaded on top
of it (org.freedesktop.DBus.Mock.AddTemplate), this module makes Device1.Pair behave like the
real daemon: it asks the agent that the caller registered (else the default agent) for the
PIN, records the answer, and then succeeds, fails or is cancelled as the test has chosen for
that device (a pairing held by the script ends with Device1.CancelPairing, as the daemon's does). It also adds devices of a given class and service list, lets a test put a
pairing request for a stranger to the registered agent, and reports the agents and the
answers. Answers are kept in memory only: the mock's log lists calls, never an answer.
'''

import dbus

from dbusmock import mockobject
from dbusmock.templates import bluez5

MOCK_IFACE = 'org.bluez.Mock'
AGENT_IFACE = 'org.bluez.Agent1'
MANAGER_PATH = '/org/bluez'
AGENT_TIMEOUT_S = 30


def _manager():
    return mockobject.objects[MANAGER_PATH]


def _root():
    return mockobject.objects['/']


def _device_path(address, adapter='hci0'):
    return f'/org/bluez/{adapter}/dev_' + address.replace(':', '_').upper()


def _agent_of(sender):
    '''(owner, path) of the agent that answers for `sender`: its own, else the default.'''
    manager = _manager()
    for owner, path in manager.agent_owners:
        if owner == sender:
            return owner, path
    for owner, path in manager.agent_owners:
        if path == manager.default_agent:
            return owner, path
    return None, None


def _ask(method, device_path, address, sender, on_answer):
    '''Puts one of the agent's questions to it; on_answer(result) gets "pin:<text>" (the
    answer to RequestPinCode), "ok" (any other question accepted) or "error:<name>".'''
    owner, path = _agent_of(sender)
    address = address.upper()
    if owner is None:
        _root().agent_requests.append((address, 'error:no-agent'))
        on_answer('error:no-agent')
        return

    def answered(*reply):
        result = 'pin:' + str(reply[0]) if method == 'RequestPinCode' else 'ok'
        _root().agent_requests.append((address, result))
        on_answer(result)

    def refused(error):
        result = 'error:' + (error.get_dbus_name() or 'unknown')
        _root().agent_requests.append((address, result))
        on_answer(result)

    args = {
        'RequestPinCode': [],
        'RequestConfirmation': [dbus.UInt32(123456)],
        'RequestAuthorization': [],
        'AuthorizeService': ['00001101-0000-1000-8000-00805f9b34fb'],
    }[method]
    agent = _root().connection.get_object(owner, path, introspect=False)
    agent.get_dbus_method(method, AGENT_IFACE)(dbus.ObjectPath(device_path), *args, reply_handler=answered,
                                               error_handler=refused, timeout=AGENT_TIMEOUT_S)


def _finish(device, outcome, answer, on_done, on_error, sender):
    address = str(device.props[bluez5.DEVICE_IFACE]['Address'])
    if outcome == 'accept' and answer.startswith('pin:'):
        adapter = str(device.props[bluez5.DEVICE_IFACE]['Adapter']).rsplit('/', 1)[-1]
        bluez5.PairDevice(_root(), adapter, address, bluez5.MOCK_PHONE_CLASS)
        on_done()
        return
    if outcome == 'cancel':
        owner, path = _agent_of(sender)
        if owner is not None:
            agent = _root().connection.get_object(owner, path, introspect=False)
            agent.Cancel(dbus_interface=AGENT_IFACE, reply_handler=lambda: None,
                         error_handler=lambda e: None)
        on_error(dbus.exceptions.DBusException('Pairing cancelled',
                                               name='org.bluez.Error.AuthenticationCanceled'))
        return
    on_error(dbus.exceptions.DBusException('Pairing failed',
                                           name='org.bluez.Error.AuthenticationFailed'))


@dbus.service.method(bluez5.DEVICE_IFACE, in_signature='', out_signature='',
                     sender_keyword='sender', async_callbacks=('on_done', 'on_error'))
def Pair(device, sender=None, on_done=None, on_error=None):
    if device.paired:
        on_error(dbus.exceptions.DBusException('Device already paired',
                                               name='org.bluez.Error.AlreadyExists'))
        return
    root = _root()
    address = str(device.props[bluez5.DEVICE_IFACE]['Address'])
    mode = root.pairing_modes.get(address.upper(), 'accept')

    def answered(result):
        if mode == 'hold':
            root.held[address.upper()] = (device, result, on_done, on_error, sender)
        else:
            _finish(device, mode, result, on_done, on_error, sender)

    _ask('RequestPinCode', device.path, address, sender, answered)


@dbus.service.method(bluez5.DEVICE_IFACE, in_signature='', out_signature='')
def CancelPairing(device):
    '''Ends a pairing held by the script as the daemon does: the agent is told, Pair fails.'''
    address = str(device.props[bluez5.DEVICE_IFACE]['Address']).upper()
    held = _root().held.pop(address, None)
    if held is None:
        raise dbus.exceptions.DBusException('No pairing in progress', name='org.bluez.Error.DoesNotExist')
    dev, answer, on_done, on_error, sender = held
    _finish(dev, 'cancel', answer, on_done, on_error, sender)


@dbus.service.method(bluez5.AGENT_MANAGER_IFACE, in_signature='os', out_signature='',
                     sender_keyword='sender')
def RegisterAgent(manager, agent_path, capability, sender=None):
    bluez5.RegisterAgent(manager, agent_path, capability)
    manager.agent_owners.append((str(sender), str(agent_path)))


@dbus.service.method(bluez5.AGENT_MANAGER_IFACE, in_signature='o', out_signature='',
                     sender_keyword='sender')
def UnregisterAgent(manager, agent_path, sender=None):
    bluez5.UnregisterAgent(manager, agent_path)
    manager.agent_owners = [(o, p) for o, p in manager.agent_owners
                            if not (o == str(sender) and p == str(agent_path))]


def _add_device(adapter, address, alias, device_class, uuids):
    root = _root()
    # The stock method announces the device at once; hold that back until class and
    # services are set, so a client sees the device complete in its first announcement.
    root.EmitSignal = lambda *args: None
    try:
        path = bluez5.AddDevice(root, adapter, address, alias)
    finally:
        del root.EmitSignal
    device = mockobject.objects[path]
    props = device.props[bluez5.DEVICE_IFACE]
    props['Class'] = dbus.UInt32(device_class, variant_level=1)
    props['UUIDs'] = dbus.Array([str(u) for u in uuids], signature='s', variant_level=1)
    device.methods[bluez5.DEVICE_IFACE]['Pair'] = ('', '', '', mockobject.loggedmethod(device, Pair))
    device.methods[bluez5.DEVICE_IFACE]['CancelPairing'] = ('', '', '', mockobject.loggedmethod(device, CancelPairing))
    root.EmitSignal(mockobject.OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                    [dbus.ObjectPath(path), {bluez5.DEVICE_IFACE: props}])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='s')
def AddDevice(_self, adapter, address, alias):
    return _add_device(adapter, address, alias, 0, [])


@dbus.service.method(MOCK_IFACE, in_signature='sssuas', out_signature='s')
def AddDeviceOfKind(_self, adapter, address, alias, device_class, uuids):
    return _add_device(adapter, address, alias, device_class, uuids)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetPairingMode(_self, address, mode):
    '''accept (default), fail, cancel, or hold (until FinishPairing).'''
    _root().pairing_modes[address.upper()] = mode


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='b')
def FinishPairing(_self, address, outcome):
    held = _root().held.pop(address.upper(), None)
    if held is None:
        return False
    device, answer, on_done, on_error, sender = held
    _finish(device, outcome, answer, on_done, on_error, sender)
    return True


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def AskAgent(_self, address, method):
    '''A question of the daemon about `address` (RequestPinCode, RequestConfirmation,
    RequestAuthorization or AuthorizeService), put to the default agent.'''
    _ask(method, _device_path(address), address, None, lambda result: None)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ss)')
def GetAgentRequests(_self):
    return dbus.Array([dbus.Struct(r, signature='ss') for r in _root().agent_requests], signature='(ss)')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def GetAgents(_self):
    return dbus.Array([p for _o, p in _manager().agent_owners], signature='s')


def load(mock, _parameters):
    manager = _manager()
    manager.agent_owners = []
    for fn in (RegisterAgent, UnregisterAgent):
        manager.methods[bluez5.AGENT_MANAGER_IFACE][fn.__name__] = (
            fn._dbus_in_signature, fn._dbus_out_signature, '', mockobject.loggedmethod(manager, fn))
    mock.pairing_modes = {}
    mock.held = {}
    mock.agent_requests = []
