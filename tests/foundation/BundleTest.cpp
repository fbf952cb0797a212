/*
 * Checks how the main bundle reads its Info.plist and finds resource files inside a package
 * folder. The main bundle is shared by the whole process and takes its information when
 * setMainPath is called, so the fixture sets the path before each test and again after it writes a
 * new Info.plist. Look-ups behave differently: they must notice files that come and go without
 * another setMainPath. The last test covers the version number that tells callers whether
 * something read from the package still holds.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class BundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        package = testing_support::packageDir();
        fnd::Bundle::setMainPath(package);
    }

    // Creates the missing parent folders first, so that a test can name a nested file directly.
    // The text seldom matters to a look-up, hence the one-letter default.
    void write(const fs::path& path, std::string_view text = "x")
    {
        files.createDirectory(path.parent_path(), true);
        ASSERT_TRUE(files.writeTextAtomically(path, text));
    }

    // The second setMainPath is what makes the bundle read the file just written; without it the
    // information taken in SetUp would remain.
    void writeInfo(const fnd::Value& info, fnd::PlistFormat format)
    {
        ASSERT_TRUE(files.writeAtomically(package / "Info.plist", fnd::writePropertyList(info, format)));
        fnd::Bundle::setMainPath(package);
    }

    fnd::FileManager& files = fnd::FileManager::defaultManager();
    fs::path package;
};

TEST_F(BundleTest, ReadsTheInformationDictionaryInEitherFormat)
{
    // The same values go through both formats, so a reader that handles only one of them fails
    // here.
    for (auto format : { fnd::PlistFormat::Xml, fnd::PlistFormat::Binary }) {
        writeInfo({ { "CFBundleIdentifier", "com.example.jobs" },
                    { "CFBundleVersion", "312" },
                    { "CFBundleShortVersionString", "3.1.2" },
                    { "Build", 42 } },
                  format);
        auto& bundle = fnd::Bundle::main();
        EXPECT_EQ(bundle.path(), package);
        EXPECT_EQ(bundle.bundleIdentifier(), "com.example.jobs");
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), "312");
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "3.1.2");
        // Build is stored as a number, but the look-up answers in text, 42 as "42". A missing key
        // gives empty text, so callers cannot tell it from an empty value.
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("Build"), "42");
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("Missing"), "");
        // Still four entries: asking for "Missing" did not add it to the dictionary.
        EXPECT_EQ(bundle.infoDictionary().size(), 4u);
    }
}

TEST_F(BundleTest, AMissingOrBrokenInfoFileGivesAnEmptyDictionary)
{
    // No Info.plist has been written yet. The result is an empty object and not null, so callers
    // can look up keys without checking first.
    EXPECT_TRUE(fnd::Bundle::main().infoDictionary().is_object());
    EXPECT_TRUE(fnd::Bundle::main().infoDictionary().empty());
    write(package / "Info.plist", "not a property list");
    fnd::Bundle::setMainPath(package);
    EXPECT_TRUE(fnd::Bundle::main().infoDictionary().empty());
    EXPECT_EQ(fnd::Bundle::main().bundleIdentifier(), "");
}

TEST_F(BundleTest, SettingThePathRereadsTheInformation)
{
    writeInfo({ { "CFBundleVersion", "1" } }, fnd::PlistFormat::Xml);
    EXPECT_EQ(fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"), "1");
    // The second package holds a different version, so the value 2 can only come from the new
    // path.
    fs::path other = testing_support::tempDir() / "other-package";
    files.createDirectory(other, true);
    ASSERT_TRUE(files.writeAtomically(other / "Info.plist", fnd::writePropertyList({ { "CFBundleVersion", "2" } }, fnd::PlistFormat::Xml)));
    fnd::Bundle::setMainPath(other);
    EXPECT_EQ(fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"), "2");
}

TEST_F(BundleTest, FindsResourcesByNameAndType)
{
    write(package / "city.plist");
    write(package / "README");
    write(package / "images" / "icons" / "ico_backon.png");

    auto& bundle = fnd::Bundle::main();
    // The type may come with or without its dot, or be part of the name when the type is empty. A
    // bare name also finds a file in nested folders, as ico_backon shows.
    EXPECT_EQ(bundle.pathForResource("city", "plist"), package / "city.plist");
    EXPECT_EQ(bundle.pathForResource("city", ".plist"), package / "city.plist");
    EXPECT_EQ(bundle.pathForResource("city.plist", ""), package / "city.plist");
    EXPECT_EQ(bundle.pathForResource("README", ""), package / "README");
    EXPECT_EQ(bundle.pathForResource("ico_backon", "png"), package / "images" / "icons" / "ico_backon.png");
    EXPECT_FALSE(bundle.pathForResource("city", "json"));
    EXPECT_FALSE(bundle.pathForResource("images", "")) << "a folder is no resource";
}

TEST_F(BundleTest, ResourceNamesCannotLeaveThePackage)
{
    // The file outside the package is real, so the absolute path below is refused for where it
    // leads and not because nothing is there.
    write(testing_support::tempDir() / "secret.txt");
    write(package / "images" / "a.png");
    auto& bundle = fnd::Bundle::main();
    EXPECT_FALSE(bundle.pathForResource("../secret", "txt"));
    // This file exists inside the package, yet a name with a separator is refused; the bare name
    // "a" would be the way to ask for it. The type is held to the same rule in the last check.
    EXPECT_FALSE(bundle.pathForResource("images/a", "png"));
    EXPECT_FALSE(bundle.pathForResource((testing_support::tempDir() / "secret").string(), "txt"));
    EXPECT_FALSE(bundle.pathForResource("a", "png/../../secret.txt"));
}

// Look-ups are served from an index of the package's folders; files that come and go after
// a look-up (as tests and a package being laid out do) are still seen at once.
TEST_F(BundleTest, TheIndexFollowsFilesAddedAndRemovedAfterALookUp)
{
    write(package / "images" / "a.png");
    auto& bundle = fnd::Bundle::main();
    EXPECT_EQ(bundle.pathForResource("a", "png"), package / "images" / "a.png");
    // Asking for b.png before it exists matters: a miss that was remembered would hide the file
    // written next.
    EXPECT_FALSE(bundle.pathForResource("b", "png"));

    write(package / "images" / "icons" / "b.png");
    EXPECT_EQ(bundle.pathForResource("b", "png"), package / "images" / "icons" / "b.png");
    // The folder aaa sorts before images, so its a.png takes over although the other was found
    // first. Once aaa is removed, the answer has to fall back to images.
    write(package / "aaa" / "a.png");
    EXPECT_EQ(bundle.pathForResource("a", "png"), package / "aaa" / "a.png") << "the first folder in name order";

    ASSERT_TRUE(files.removeItem(package / "aaa"));
    ASSERT_TRUE(files.removeItem(package / "images" / "icons" / "b.png"));
    EXPECT_EQ(bundle.pathForResource("a", "png"), package / "images" / "a.png");
    EXPECT_FALSE(bundle.pathForResource("b", "png"));
}

// What was read of the package holds while its version stays: the version moves with every
// name added or removed and every file written over in place, and only then.
TEST_F(BundleTest, TheVersionMovesWhenTheFilesChange)
{
    write(package / "images" / "a.png");
    auto& bundle = fnd::Bundle::main();
    const auto first = bundle.resourcesVersion();
    // Without a version there is nothing to compare, so the test is skipped and not failed.
    if (!first)
        GTEST_SKIP() << "the package cannot be watched here";
    // Asking does not move the version; otherwise nothing kept under it could be used again.
    EXPECT_EQ(bundle.resourcesVersion(), first);
    const auto found = bundle.resource("a", "png");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found->path, package / "images" / "a.png");
    // The result carries the version it was found under, so a caller can keep the path and later
    // compare versions to see whether it still holds.
    EXPECT_EQ(found->version, first);

    // Appending leaves the folder's names as they were, so only the file's content can give the
    // change away. The temporary stream closes at the end of this statement, so the text is
    // written before the version is read.
    std::ofstream(package / "images" / "a.png", std::ios::app) << "more";
    const auto written = bundle.resourcesVersion();
    EXPECT_NE(written, first) << "written over in place";
    EXPECT_EQ(bundle.resourcesVersion(), written);

    // Adding and removing are checked apart: the version after the removal must differ from the
    // one in which b.txt existed, or a kept path to it would still look valid.
    write(package / "b.txt");
    const auto added = bundle.resourcesVersion();
    EXPECT_NE(added, written);
    ASSERT_TRUE(files.removeItem(package / "b.txt"));
    EXPECT_NE(bundle.resourcesVersion(), added);
    EXPECT_FALSE(bundle.resource("b", "txt"));

    const auto beforeReset = bundle.resourcesVersion();
    // Path and files are the same as before, yet the version must move, so nothing kept from
    // before the call is taken for current.
    fnd::Bundle::setMainPath(package);
    EXPECT_NE(bundle.resourcesVersion(), beforeReset) << "a package set afresh";
}

} // namespace
