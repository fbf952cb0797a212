/*
 * Checks how a list of command-line words becomes either a ProgramOptions value or a UsageError.
 * ProgramOptions::parse returns a variant of the two: tests that expect success go through parsed,
 * which unwraps it, and tests of refusals look at the variant themselves. Accepted words are
 * followed into their fields, with the defaults checked beside them, while a refusal has to carry
 * a message.
 */
#include "tools/jobclient/ProgramOptions.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

ProgramOptions parsed(const Arguments& arguments)
{
    auto result = ProgramOptions::parse(arguments);
    // An error is reported with its own message and the test goes on with default options, since
    // std::get on the wrong alternative would throw and hide that message.
    if (auto* error = std::get_if<ProgramOptions::UsageError>(&result))
        ADD_FAILURE() << error->message;
    return std::holds_alternative<ProgramOptions>(result) ? std::get<ProgramOptions>(result) : ProgramOptions {};
}

TEST(ProgramOptions, ReadsTheDeviceTheWorldAndTheService)
{
    auto options = parsed({ "--home", "/tmp/jc", "--fresh", "--demo", "--log", "/tmp/jc.log", "--script", "a.jcs",
                            "--screen", "320x480", "--system-version", "7.1", "--time-zone", "Asia/Shanghai",
                            "--network", "cellular", "--carrier", "中国移动", "--location", "31.23,121.47" });
    EXPECT_EQ(options.home, "/tmp/jc");
    EXPECT_TRUE(options.fresh);
    EXPECT_TRUE(options.demo);
    EXPECT_EQ(options.serviceLog, std::filesystem::path("/tmp/jc.log"));
    EXPECT_EQ(options.script, std::filesystem::path("a.jcs"));
    EXPECT_EQ(options.screen, (std::pair { 320.0, 480.0 }));
    EXPECT_EQ(options.systemVersion, "7.1");
    EXPECT_EQ(options.timeZone, "Asia/Shanghai");
    EXPECT_EQ(options.network, NetworkKind::Cellular);
    EXPECT_EQ(options.carrier, "中国移动");
    ASSERT_TRUE(options.location);
    EXPECT_DOUBLE_EQ(options.location->latitude, 31.23);
    EXPECT_DOUBLE_EQ(options.location->longitude, 121.47);

    auto remote = parsed({ "--service", "http://10.0.0.2:8080", "--web", "https://m.example.cn", "--deny-location",
                           "--no-launch-hold", "--no-page-warm-up", "--settle", "0" });
    EXPECT_EQ(remote.serviceRoot, "http://10.0.0.2:8080");
    EXPECT_EQ(remote.webRoot, "https://m.example.cn");
    EXPECT_TRUE(remote.denyLocation);
    EXPECT_FALSE(remote.demo);
    EXPECT_FALSE(remote.launchHold);
    EXPECT_FALSE(remote.pageWarmUp);
    EXPECT_EQ(remote.settleSeconds, 0);

    auto defaults = parsed({});
    EXPECT_EQ(defaults.home, ProgramOptions::defaultHome());
    EXPECT_FALSE(defaults.fresh);
    EXPECT_FALSE(defaults.script);
    EXPECT_TRUE(defaults.launchHold);
    EXPECT_TRUE(defaults.pageWarmUp);
    EXPECT_EQ(defaults.settleSeconds, 0.4);
}

TEST(ProgramOptions, TheLiveScreenTakesAPortOnTheLoopbackAddressOnly)
{
    EXPECT_EQ(parsed({ "--live" }).livePort, 0);
    // The word after --live is optional: here it is the next option and not a port, so livePort
    // stays 0 as it does with --live alone.
    EXPECT_EQ(parsed({ "--live", "--demo" }).livePort, 0);
    EXPECT_EQ(parsed({ "--live", "8080" }).livePort, 8080);
    EXPECT_EQ(parsed({ "--live", "127.0.0.1:8081" }).livePort, 8081);
    EXPECT_FALSE(parsed({}).livePort);
    auto wider = ProgramOptions::parse({ "--live", "0.0.0.0:8080" });
    ASSERT_TRUE(std::holds_alternative<ProgramOptions::UsageError>(wider));
    // The address without a port list of its own is refused by name: the message has to tell the
    // user which address is accepted, not only that the word was wrong.
    EXPECT_NE(std::get<ProgramOptions::UsageError>(wider).message.find("only 127.0.0.1"), std::string::npos);
}

TEST(ProgramOptions, RefusesWhatItCannotRead)
{
    // Several of these words are numbers to a number reader, so a range check has to follow the
    // reading: 91 and 181 lie just past the 90 and 180 degrees of latitude and longitude, 70000 is
    // over the largest port, 65535, and nan compares false with both ends of a range.
    const Arguments refused[] = {
        { "--bogus" },
        { "--home" },
        { "--service", "127.0.0.1:8080" },
        { "--demo", "--service", "http://127.0.0.1:1" },
        { "--log", "x.log" },
        { "--screen", "320" },
        { "--screen", "0x568" },
        { "--screen", "320x-1" },
        { "--system-version", "seven" },
        { "--system-version", "7..1" },
        { "--network", "lte" },
        { "--location", "39.9" },
        { "--location", "91,10" },
        { "--location", "10,181" },
        { "--location", "a,b" },
        { "--location", "nan,10" },
        { "--screen", "infx568" },
        { "--location", "1,2", "--deny-location" },
        { "--live", "70000" },
        { "--live", "port" },
        { "--live", "0.0.0.0:8080" },
        { "--live", "192.168.1.5:8080" },
        { "--time-zone", "Mars/Olympus" },
        { "--time-zone", "../zoneinfo/UTC" },
        { "--time-zone", "/usr/share/zoneinfo/UTC" },
        { "--time-zone", "zone.tab" },
        { "--settle" },
        { "--settle", "-1" },
        { "--settle", "61" },
        { "--settle", "soon" },
    };
    for (const auto& arguments : refused) {
        auto result = ProgramOptions::parse(arguments);
        // Fatal, because the std::get below would throw on accepted options; the printed arguments
        // tell which row it was.
        ASSERT_TRUE(std::holds_alternative<ProgramOptions::UsageError>(result)) << testing::PrintToString(arguments);
        EXPECT_FALSE(std::get<ProgramOptions::UsageError>(result).message.empty());
    }
}

} // namespace
