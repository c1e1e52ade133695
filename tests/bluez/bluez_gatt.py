'''The actuator's GATT service on a mocked Low Energy device, added to python-dbusmock's bluez5
template (loaded on top of it with org.freedesktop.DBus.Mock.AddTemplate).

AddActuatorGatt puts the service under a device the test added: a notify characteristic with
its client configuration descriptor, and a write characteristic whose flags the test chooses.
Device1.Connect then resolves the services as the real daemon does. A write while
notifications are on is answered with one notification carrying the reply the test set
(SetGattReply); SetGattWriteMode makes writes fail, take them without an answer, or drop
the connection during the write. DropLink
ends the connection as a device that was switched off would. GetGattWrites lists every value
written with the write type the client asked for.
'''

import dbus
from gi.repository import GLib

from dbusmock import mockobject
from dbusmock.templates import bluez5

MOCK_IFACE = 'org.bluez.Mock'
SERVICE_IFACE = 'org.bluez.GattService1'
CHAR_IFACE = 'org.bluez.GattCharacteristic1'
DESC_IFACE = 'org.bluez.GattDescriptor1'
CCCD_UUID = '00002902-0000-1000-8000-00805f9b34fb'
CONNECT_DELAY_MS = 20


def _root():
    return mockobject.objects['/']


def _device_path(address, adapter='hci0'):
    return f'/org/bluez/{adapter}/dev_' + address.replace(':', '_').upper()


def _emit_changed(obj, interface, changed):
    for name, value in changed.items():
        obj.props[interface][name] = value
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [interface, changed, []])


def _set_connected(device, connected):
    device.connected = connected
    _emit_changed(device, bluez5.DEVICE_IFACE, {
        'Connected': dbus.Boolean(connected, variant_level=1),
        'ServicesResolved': dbus.Boolean(connected, variant_level=1),
    })


def _connect(device):
    # The daemon reports the connection after it answered the call, as the real one does
    # once the link is up and the services are read.
    if not device.connected:
        device.connected = True
        GLib.timeout_add(CONNECT_DELAY_MS, _announce_connected, device)


def _announce_connected(device):
    if device.connected:
        _set_connected(device, True)
    return False  # once


def _disconnect(device):
    if device.connected:
        # Subscriptions end with the connection.
        gatt = _root().gatt.get(str(device.props[bluez5.DEVICE_IFACE]['Address']).upper())
        if gatt is not None:
            gatt['notifying'] = False
        _set_connected(device, False)


def _gatt_of(address):
    gatt = _root().gatt.get(address.upper())
    if gatt is None:
        raise dbus.exceptions.DBusException(f'No GATT service on {address}', name=MOCK_IFACE + '.NoSuchDevice')
    return gatt


def _start_notify(char):
    char.gatt['notifying'] = True
    _emit_changed(char, CHAR_IFACE, {'Notifying': dbus.Boolean(True, variant_level=1)})


def _stop_notify(char):
    char.gatt['notifying'] = False
    _emit_changed(char, CHAR_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})


def _read_descriptor(desc, _options):
    value = [1, 0] if desc.gatt['notifying'] else [0, 0]
    return dbus.Array([dbus.Byte(b) for b in value], signature='y')


def _write_value(char, value, options):
    gatt = char.gatt
    kind = str(options.get('type', ''))
    gatt['writes'].append((bytes(value).hex(), kind))
    if gatt['mode'] == 'refuse':
        raise dbus.exceptions.DBusException('Write refused', name='org.bluez.Error.Failed')
    if gatt['mode'] == 'drop':
        # The device goes away while the write is under way; the call still returns.
        _disconnect(mockobject.objects[str(char.props[CHAR_IFACE]['Service']).rsplit('/', 1)[0]])
        return
    if gatt['mode'] == 'silent' or not gatt['notifying']:
        return
    notify = mockobject.objects[gatt['notify_path']]
    _emit_changed(notify, CHAR_IFACE,
                  {'Value': dbus.Array([dbus.Byte(b) for b in gatt['reply']], signature='y', variant_level=1)})


@dbus.service.method(MOCK_IFACE, in_signature='sssas', out_signature='s')
def AddActuatorGatt(_self, address, service_uuid, notify_uuid, write_flags_and_uuid):
    '''Adds the service to the device at `address`; the last argument is the write
    characteristic's UUID followed by its flags. Returns the service's path.'''
    device_path = _device_path(address)
    device = mockobject.objects.get(device_path)
    if device is None:
        raise dbus.exceptions.DBusException(f'No device {address}', name=MOCK_IFACE + '.NoSuchDevice')
    write_uuid, write_flags = write_flags_and_uuid[0], list(write_flags_and_uuid[1:])
    gatt = {'notifying': False, 'mode': 'answer', 'reply': b'', 'writes': []}
    root = _root()
    root.gatt[address.upper()] = gatt

    service_path = device_path + '/service000a'
    root.AddObject(service_path, SERVICE_IFACE, {
        'UUID': dbus.String(service_uuid, variant_level=1),
        'Device': dbus.ObjectPath(device_path, variant_level=1),
        'Primary': dbus.Boolean(True, variant_level=1),
        'Includes': dbus.Array([], signature='o', variant_level=1),
    }, [])

    notify_path = service_path + '/char000b'
    gatt['notify_path'] = notify_path
    root.AddObject(notify_path, CHAR_IFACE, {
        'UUID': dbus.String(notify_uuid, variant_level=1),
        'Service': dbus.ObjectPath(service_path, variant_level=1),
        'Value': dbus.Array([], signature='y', variant_level=1),
        'Notifying': dbus.Boolean(False, variant_level=1),
        'Flags': dbus.Array(['notify'], signature='s', variant_level=1),
    }, [
        ('StartNotify', '', '', _start_notify),
        ('StopNotify', '', '', _stop_notify),
        ('ReadValue', 'a{sv}', 'ay', lambda _c, _o: dbus.Array([], signature='y')),
        ('WriteValue', 'aya{sv}', '', _write_value),
    ])
    root.AddObject(notify_path + '/desc000d', DESC_IFACE, {
        'UUID': dbus.String(CCCD_UUID, variant_level=1),
        'Characteristic': dbus.ObjectPath(notify_path, variant_level=1),
        'Value': dbus.Array([], signature='y', variant_level=1),
    }, [
        ('ReadValue', 'a{sv}', 'ay', _read_descriptor),
        ('WriteValue', 'aya{sv}', '', lambda _d, _v, _o: None),
    ])

    write_path = service_path + '/char000e'
    root.AddObject(write_path, CHAR_IFACE, {
        'UUID': dbus.String(write_uuid, variant_level=1),
        'Service': dbus.ObjectPath(service_path, variant_level=1),
        'Value': dbus.Array([], signature='y', variant_level=1),
        'Flags': dbus.Array(write_flags, signature='s', variant_level=1),
    }, [
        ('ReadValue', 'a{sv}', 'ay', lambda _c, _o: dbus.Array([], signature='y')),
        ('WriteValue', 'aya{sv}', '', _write_value),
    ])
    for path in (notify_path, notify_path + '/desc000d', write_path):
        mockobject.objects[path].gatt = gatt

    device.AddMethod(bluez5.DEVICE_IFACE, 'Connect', '', '', _connect)
    device.AddMethod(bluez5.DEVICE_IFACE, 'Disconnect', '', '', _disconnect)
    return service_path


@dbus.service.method(MOCK_IFACE, in_signature='say', out_signature='')
def SetGattReply(_self, address, reply):
    _gatt_of(address)['reply'] = bytes(reply)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetGattWriteMode(_self, address, mode):
    '''answer (default), silent (no notification), refuse (the write fails) or drop (the
    device goes away during the write).'''
    _gatt_of(address)['mode'] = mode


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='a(ss)')
def GetGattWrites(_self, address):
    return dbus.Array([dbus.Struct(w, signature='ss') for w in _gatt_of(address)['writes']], signature='(ss)')


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='b')
def IsNotifying(_self, address):
    return _gatt_of(address)['notifying']


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def DropLink(_self, address):
    '''The device goes away mid-connection: the daemon reports it disconnected.'''
    _disconnect(mockobject.objects[_device_path(address)])


def load(mock, _parameters):
    mock.gatt = {}
