/*
 * Checks how the recent-file list shortens long paths for its menu while the entry keeps the full
 * path. Each case adds one path to a fresh list and checks the start and end of the menu text, and
 * that the text is valid UTF-16. After the "&1 " prefix is dropped and doubled ampersands are
 * undone, the path must fit kMaxMenuPathChars. It must also hold an ellipsis exactly when the
 * original path was longer than that limit.
 */
#include <gtest/gtest.h>

#include "platform/RecentFileList.h"

namespace recent_file_list_test {

using plat::RecentFileList;

namespace {

constexpr int kLimit = RecentFileList::kMaxMenuPathChars;
const QChar kEllipsis(0x2026);

// A fresh list for each call, so entry 0 is always the path just added.
QString Shown(const QString& path) {
    RecentFileList list;
    list.Add(path);
    return list.MenuText(0);
}

}  // namespace

TEST(RecentFileListMenu, LongPathsAreShownWithTheirMiddleLeftOut) {
    // Sixty "sub/" levels push the path far past the limit while its start and its file name stay
    // short.
    const QString deep = "/data/" + QString("sub/").repeated(60) + "Antrieb 4711.ste";
    const QString longName = "/data/" + QString(150, u'n') + ".ste";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x81");  // a folder picture, two UTF-16 units
    const struct {
        const char* name;
        QString path;
        QString startsWith;
        QString endsWith;
    } cases[] = {
        {"short path as it is", "/data/Antrieb.ste", "&1 /data/Antrieb.ste", "/data/Antrieb.ste"},
        {"exactly at the limit", "/" + QString(kLimit - 1, u'a'), "&1 /aaa", "aaa"},
        {"deep folders: beginning and file name kept", deep, "&1 /data/sub/", "/Antrieb 4711.ste"},
        {"long file name: both ends kept", longName, "&1 /data/nnn", "nnnn.ste"},
        {"ampersands doubled after the cut", "/R&D/" + QString(100, u'x') + "/A&B.ste", "&1 /R&&D/xx", "/A&&B.ste"},
        {"no pair split", "/" + emoji.repeated(80) + "/x.ste", "&1 /", "/x.ste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = Shown(c.path);
        EXPECT_TRUE(text.startsWith(c.startsWith)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.endsWith)) << text.toStdString();
        EXPECT_TRUE(text.isValidUtf16());
        // Skips the three characters of the "&1 " accelerator prefix.
        QString path = text.mid(3);
        path.replace("&&", "&");
        EXPECT_LE(path.size(), kLimit);
        // The ellipsis must appear exactly when the original path was longer than the limit, so a
        // path of exactly kLimit characters is shown whole.
        EXPECT_EQ(path.contains(kEllipsis), c.path.size() > kLimit);
    }
    // The entry itself keeps the whole path: only the menu's text is short.
    RecentFileList list;
    list.Add(deep);
    EXPECT_EQ(list.Entry(0), deep);
}

}  // namespace recent_file_list_test
