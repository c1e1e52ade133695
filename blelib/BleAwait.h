#pragma once
// A wait for the outcome of Qt signals inside the data library: runs a local event loop until
// the handlers report an outcome or the time runs out.
//
// Handlers outlive nothing: every connection that `start` makes uses the context object it
// is handed, and that object is destroyed when the wait ends, which disconnects them all. The
// outcome lives in a shared object, so a `done` that a handler copied elsewhere stays safe to
// call after the wait (it then does nothing).

#include <QObject>
#include <functional>

using BleDone = std::function<void(bool)>;

// Calls `start` with the wait's context object and its `done`; returns the outcome given to
// `done`, false when the time ran out first.
bool BleAwait(int timeoutMs, const std::function<void(QObject* context, const BleDone& done)>& start);
