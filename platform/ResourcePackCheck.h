#pragma once
// A check of a Qt binary resource file (the format "rcc --binary" writes) before Qt is given
// it. Qt trusts the file's tree: an entry that points outside the file, a child range that
// runs past the tree or back into itself, or a compressed entry that claims a huge size would
// make Qt read outside the buffer or allocate without bound. The check walks the whole tree
// once and accepts only a file where every offset and size lies inside it.

#include <QByteArray>

namespace plat {

// True when `pack` is a resource file Qt can be given safely. An entry's uncompressed size
// may not exceed maxEntryBytes.
bool IsSafeResourcePack(const QByteArray& pack, qint64 maxEntryBytes);

}  // namespace plat
