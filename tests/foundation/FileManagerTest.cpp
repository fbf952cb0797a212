#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

namespace fs = std::filesystem;

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fnd::Sandbox::setRoot(testing_support::sandboxRoot());
        dir = fnd::Sandbox::documents();
    }

    fnd::FileManager& files = fnd::FileManager::defaultManager();
    fs::path dir;
};

TEST_F(FileManagerTest, SandboxHasItsFoldersUnderOneRoot)
{
    fs::path root = testing_support::tempDir() / "other-root";
    fnd::Sandbox::setRoot(root);
    EXPECT_EQ(fnd::Sandbox::root(), root);
    EXPECT_EQ(fnd::Sandbox::documents(), root / "Documents");
    EXPECT_EQ(fnd::Sandbox::library(), root / "Library");
    EXPECT_EQ(fnd::Sandbox::preferences(), root / "Library" / "Preferences");
    EXPECT_EQ(fnd::Sandbox::caches(), root / "Library" / "Caches");
    EXPECT_EQ(fnd::Sandbox::tmp(), root / "tmp");
    for (const auto& folder : { fnd::Sandbox::documents(), fnd::Sandbox::preferences(), fnd::Sandbox::caches(),
                                fnd::Sandbox::tmp() })
        EXPECT_TRUE(files.isDirectory(folder)) << folder;
}

TEST_F(FileManagerTest, WritesAndReadsBytesAndTextAtomically)
{
    fnd::Bytes bytes { 0, 1, 2, 255, 0 };
    ASSERT_TRUE(files.writeAtomically(dir / "blob", bytes));
    EXPECT_EQ(files.contents(dir / "blob"), bytes);
    EXPECT_EQ(files.fileSize(dir / "blob"), 5u);

    ASSERT_TRUE(files.writeTextAtomically(dir / "note.txt", "第一版"));
    ASSERT_TRUE(files.writeTextAtomically(dir / "note.txt", "v2"));
    EXPECT_EQ(files.textContents(dir / "note.txt"), "v2");
    // No temporary file is left beside the written ones.
    EXPECT_EQ(files.contentsOfDirectory(dir), (std::vector<std::string> { "blob", "note.txt" }));

    ASSERT_TRUE(files.writeAtomically(dir / "empty", {}));
    EXPECT_EQ(files.contents(dir / "empty"), fnd::Bytes {});
}

TEST_F(FileManagerTest, FailuresAreValues)
{
    EXPECT_FALSE(files.writeAtomically(dir / "missing-folder" / "file", { 1 }));
    EXPECT_FALSE(files.contents(dir / "nothing"));
    EXPECT_FALSE(files.textContents(dir));
    EXPECT_FALSE(files.fileSize(dir / "nothing"));
    EXPECT_FALSE(files.removeItem(dir / "nothing"));
    EXPECT_TRUE(files.contentsOfDirectory(dir / "nothing").empty());
}

TEST_F(FileManagerTest, CreatesFoldersWithOrWithoutIntermediates)
{
    EXPECT_FALSE(files.createDirectory(dir / "a" / "b", false));
    EXPECT_TRUE(files.createDirectory(dir / "a" / "b", true));
    EXPECT_TRUE(files.isDirectory(dir / "a" / "b"));
    EXPECT_TRUE(files.createDirectory(dir / "a" / "b", true));
    EXPECT_FALSE(files.createDirectory(dir / "a" / "b", false));
    ASSERT_TRUE(files.writeTextAtomically(dir / "plain", "x"));
    EXPECT_FALSE(files.createDirectory(dir / "plain", true));
}

TEST_F(FileManagerTest, CopiesMovesAndRemovesFilesAndFolders)
{
    ASSERT_TRUE(files.createDirectory(dir / "folder" / "inner", true));
    ASSERT_TRUE(files.writeTextAtomically(dir / "folder" / "inner" / "f.txt", "content"));
    ASSERT_TRUE(files.writeTextAtomically(dir / "other.txt", "other"));

    EXPECT_TRUE(files.copyItem(dir / "folder", dir / "copy"));
    EXPECT_EQ(files.textContents(dir / "copy" / "inner" / "f.txt"), "content");
    EXPECT_FALSE(files.copyItem(dir / "other.txt", dir / "copy")) << "an existing target is kept";
    EXPECT_FALSE(files.copyItem(dir / "nothing", dir / "new"));

    EXPECT_TRUE(files.moveItem(dir / "other.txt", dir / "moved.txt"));
    EXPECT_FALSE(files.fileExists(dir / "other.txt"));
    EXPECT_EQ(files.textContents(dir / "moved.txt"), "other");
    EXPECT_FALSE(files.moveItem(dir / "moved.txt", dir / "copy"));
    EXPECT_TRUE(files.fileExists(dir / "moved.txt"));

    EXPECT_TRUE(files.removeItem(dir / "folder"));
    EXPECT_FALSE(files.fileExists(dir / "folder"));
    EXPECT_FALSE(files.removeItem(dir / "folder"));
}

TEST_F(FileManagerTest, ChildPathRefusesNamesThatLeaveTheFolder)
{
    EXPECT_EQ(fnd::childPath(dir, "photo.jpg"), dir / "photo.jpg");
    EXPECT_EQ(fnd::childPath(dir, "..hidden"), dir / "..hidden");
    for (std::string_view name : { "", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "dir/" })
        EXPECT_FALSE(fnd::childPath(dir, name)) << name;
    EXPECT_FALSE(fnd::childPath(dir, std::string_view("a\0b", 3)));
}

TEST_F(FileManagerTest, ReadersNeverSeeAHalfWrittenFile)
{
    const std::string small(10, 'a');
    const std::string large(200000, 'b');
    ASSERT_TRUE(files.writeTextAtomically(dir / "shared", small));
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i)
            files.writeTextAtomically(dir / "shared", i % 2 ? small : large);
        done = true;
    });
    int reads = 0;
    std::optional<std::string> torn;
    while ((!done || reads == 0) && !torn) {
        auto text = files.textContents(dir / "shared");
        if (!text || (*text != small && *text != large))
            torn = text.value_or("(missing)");
        ++reads;
    }
    writer.join();
    EXPECT_FALSE(torn) << "read " << torn->size() << " bytes";
}

} // namespace
