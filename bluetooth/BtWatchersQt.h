#pragma once
// The discovery watchers on QtBluetooth (BlueZ on Linux): one device search, classic and Low
// Energy, shared by the device watcher and the advertisement watcher. Without an adapter
// (or without a Qt application) both watchers abort at Start.

#include "bluetooth/BtWatchers.h"

BtWatcherPair MakeQtBluetoothWatchers();
