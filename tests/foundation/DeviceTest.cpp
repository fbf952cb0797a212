#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// The 36-character form of a random (version 4) UUID, in upper case.
bool isRandomUuidText(const std::string& text)
{
    if (text.size() != 36 || text[14] != '4' || std::string_view("89AB").find(text[19]) == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-') || (!dash && std::string_view("0123456789ABCDEF").find(text[i]) == std::string_view::npos))
            return false;
    }
    return true;
}

class DeviceTest : public testing::Test {
protected:
    void SetUp() override { fnd::Sandbox::setRoot(testing_support::sandboxRoot()); }
    void TearDown() override { device.reset(); }

    fnd::Device& device = fnd::Device::current();
    fnd::FileManager& files = fnd::FileManager::defaultManager();
};

TEST_F(DeviceTest, TheVendorIdentifierIsAUuidKeptForTheInstall)
{
    std::string identifier = device.identifierForVendor();
    EXPECT_TRUE(isRandomUuidText(identifier)) << identifier;
    EXPECT_EQ(device.identifierForVendor(), identifier);
    EXPECT_EQ(files.textContents(fnd::Sandbox::library() / "identifierForVendor"), identifier);

    // Another install (another sandbox) has its own; going back finds the first again.
    fnd::Sandbox::setRoot(testing_support::tempDir() / "second-install");
    std::string second = device.identifierForVendor();
    EXPECT_NE(second, identifier);
    fnd::Sandbox::setRoot(testing_support::sandboxRoot());
    EXPECT_EQ(device.identifierForVendor(), identifier);
}

TEST_F(DeviceTest, AStoredIdentifierIsReadAndADamagedOneReplaced)
{
    const std::string stored = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    fnd::Sandbox::setRoot(testing_support::tempDir() / "restored");
    ASSERT_TRUE(files.writeTextAtomically(fnd::Sandbox::library() / "identifierForVendor", stored));
    EXPECT_EQ(device.identifierForVendor(), stored);

    fnd::Sandbox::setRoot(testing_support::tempDir() / "damaged");
    ASSERT_TRUE(files.writeTextAtomically(fnd::Sandbox::library() / "identifierForVendor", "not-a-uuid"));
    std::string made = device.identifierForVendor();
    EXPECT_TRUE(isRandomUuidText(made)) << made;
    EXPECT_EQ(files.textContents(fnd::Sandbox::library() / "identifierForVendor"), made);
}

TEST_F(DeviceTest, ConcurrentCallersGetTheSameIdentifier)
{
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot, this] { slot = device.identifierForVendor(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
}

TEST_F(DeviceTest, SystemVersionReadsAsANumber)
{
    const std::pair<const char*, double> cases[] = {
        { "7.1.2", 7.1 }, { "8", 8 }, { "10.3", 10.3 }, { " 6.1", 6.1 }, { "", 0 }, { "beta", 0 }, { "0x10", 0 },
    };
    for (const auto& [version, number] : cases) {
        device.setSystemVersion(version);
        EXPECT_EQ(device.systemVersion(), version);
        EXPECT_DOUBLE_EQ(device.systemVersionNumber(), number) << version;
    }
}

TEST_F(DeviceTest, ScreenAndSystemFactsHaveSettableDefaults)
{
    device.setSystemVersion("6.1");
    device.setScreenSize(320, 480);
    device.setScreenScale(1);
    EXPECT_DOUBLE_EQ(device.screenSize().height, 480);
    EXPECT_DOUBLE_EQ(device.screenScale(), 1);
    device.reset();
    EXPECT_EQ(device.systemVersion(), "8.0");
    EXPECT_DOUBLE_EQ(device.screenSize().width, 320);
    EXPECT_DOUBLE_EQ(device.screenSize().height, 568);
    EXPECT_DOUBLE_EQ(device.screenScale(), 2);
    EXPECT_FALSE(device.machineName().empty());
    EXPECT_EQ(device.systemName(), "iOS");
    EXPECT_EQ(device.model(), "iPhone");
}

} // namespace
