/*
 * Checks the path helpers against fixed tables. The helpers cover joining a folder and a name with
 * backslashes turned into forward slashes, and splitting a path into name, title, extension and
 * folder. They also cover swapping an extension and the read-only flag of a real file in a
 * temporary folder. Each table row is checked on its own, and the row's input is streamed into the
 * failure message.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Paths.h"

using namespace plat;

TEST(Paths, JoinAndLocal) {
    // Each row gives a folder, a name and the expected join. The rows cover a trailing slash, and
    // a trailing backslash meeting a leading one where only one separator is kept. They also cover
    // a drive-letter folder, the root, an empty folder and an empty name.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/home/u/ste", "a.ste", "/home/u/ste/a.ste"},
        {"/home/u/ste/", "a.ste", "/home/u/ste/a.ste"},
        {"/home/u/ste\\", "\\a.ste", "/home/u/ste/a.ste"},
        {"D:\\Daten\\COM-TORVA", "x.txt", "D:/Daten/COM-TORVA/x.txt"},
        {"/", "a", "/a"},
        {"", "a\\b", "a/b"},
        {"rel", "", "rel"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), QString(c.joined)) << c.folder << " + " << c.name;
    EXPECT_EQ(LocalPath("N:\\FE\\Pruefprot\\COM-TORVA Dateien"), QString("N:/FE/Pruefprot/COM-TORVA Dateien"));
    EXPECT_TRUE(HasDriveLetter("N:\\FE"));
    // LocalPath's forward-slash output must still count as a drive path, and a lower-case letter
    // counts as well.
    EXPECT_TRUE(HasDriveLetter(LocalPath("p:\\x")));
    // The letter and colon must open the path: a colon further on does not count, and neither does
    // a lone letter.
    EXPECT_FALSE(HasDriveLetter("/home/N:"));
    EXPECT_FALSE(HasDriveLetter("N"));
}

TEST(Paths, FileNameParts) {
    // The folder comes back with the separators as given, so "C:\\a" stays backslashed, and a file
    // at the root keeps "/" as its folder. A leading dot belongs to the title, not the extension.
    const struct {
        const char* path;
        const char* name;
        const char* title;
        const char* ext;
        const char* folder;
    } cases[] = {
        {"C:\\a\\b.ste", "b.ste", "b", "ste", "C:\\a"}, {"/x/y/8QA7.v2.ste", "8QA7.v2.ste", "8QA7.v2", "ste", "/x/y"},
        {"/x/noext", "noext", "noext", "", "/x"},       {"/x/.hidden", ".hidden", ".hidden", "", "/x"},
        {"plain.txt", "plain.txt", "plain", "txt", ""}, {"/root.ste", "root.ste", "root", "ste", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), QString(c.name)) << c.path;
        EXPECT_EQ(FileTitleOf(c.path), QString(c.title)) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), QString(c.ext)) << c.path;
        EXPECT_EQ(FolderOf(c.path), QString(c.folder)) << c.path;
    }
    // Only a dot in the file name counts, so the dot in the folder "a.b" is left alone. A name
    // without an extension gets one, and an empty extension drops the dot too.
    EXPECT_EQ(ChangeExtension("/a.b/file.ste", "txt"), QString("/a.b/file.txt"));
    EXPECT_EQ(ChangeExtension("/a.b/file", "txt"), QString("/a.b/file.txt"));
    EXPECT_EQ(ChangeExtension("/a/file.ste", ""), QString("/a/file"));
}

// The test looks at the permission bits rather than an access check, so it holds even for root,
// which could write to the file anyway.
TEST(Paths, ReadOnlyFlagIsTheBitsEvenForRoot) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.ste");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(IsReadOnly(path));
    ASSERT_TRUE(SetReadOnly(path, true));
    EXPECT_TRUE(IsReadOnly(path));
    // Making the file read-only must clear the group and other write bits as well, not only the
    // owner's.
    EXPECT_FALSE(QFile(path).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    ASSERT_TRUE(SetReadOnly(path, false));
    EXPECT_FALSE(IsReadOnly(path));
    // A missing file reads as writable, and making it read-only fails.
    EXPECT_FALSE(IsReadOnly(dir.filePath("missing")));
    EXPECT_FALSE(SetReadOnly(dir.filePath("missing"), true));
}
