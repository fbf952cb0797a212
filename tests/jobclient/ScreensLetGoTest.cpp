#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/JobClientProgram.h"
#include "tools/loopback/LoopbackService.h"
#include "tools/sample-service/SampleService.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Live {
    std::size_t views = 0;
    std::size_t controllers = 0;
};

Live liveNow()
{
    return { ui::View::liveCount(), ui::ViewController::liveCount() };
}

// The client itself, noting what is alive as each address is opened (before the screen it
// opens) and as it ends.
class CountingDelegate : public AppDelegate {
public:
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const std::string& sourceApplication) override
    {
        atOpen.push_back(liveNow());
        return AppDelegate::applicationOpenURL(application, url, sourceApplication);
    }
    void applicationWillTerminate(ui::Application& application) override
    {
        atEnd = liveNow();
        AppDelegate::applicationWillTerminate(application);
    }

    std::vector<Live> atOpen;
    Live atEnd;
};

struct ScreenKind {
    const char* name;
    const char* address;
    const char* shows;
};

void PrintTo(const ScreenKind& kind, std::ostream* out)
{
    *out << kind.name;
}

} // namespace

// A screen opened again and again over the home screen (each open leaves the one before, as
// the stack goes back to home first) leaves alive what one opening left: its views, its cells,
// the home table's cells it made anew on the way back, and its controller are let go.
class ScreensLetGo : public testing::TestWithParam<ScreenKind> { };

TEST_P(ScreensLetGo, OpeningAScreenAgainAndAgainKeepsNoMoreAliveThanOneOpening)
{
    constexpr int kOpens = 8;
    const ScreenKind& kind = GetParam();
    testing_support::useSystemClock();
    // The whole package, as the program finds it beside itself.
    const auto package = testing_support::tempDir() / "client-package";
    std::filesystem::copy(JOBCLIENT_RESOURCES_DIR, package, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, package / "job.db");
    fnd::Bundle::setMainPath(package);
    ui::Application::resetForTesting();

    // Pages of the sample web root, from a site of their own ("PAGES" in an address).
    loopback::LoopbackService pages("");
    pages.onAnyOther([](const loopback::ReceivedRequest& request) {
        const auto file = sample::SampleService::defaultRoot() / "web" / request.path.substr(1);
        auto text = fnd::FileManager::defaultManager().textContents(file);
        return text ? loopback::Reply::raw(*text) : loopback::Reply::raw("", "text/plain", 404);
    });
    ASSERT_TRUE(pages.start());
    std::string address = kind.address;
    if (auto at = address.find("PAGES"); at != std::string::npos)
        address.replace(at, 5, pages.baseURL());

    std::ostringstream script;
    script << "swipe left\nswipe left\ntap 160,300\nwait idle\n";
    for (int open = 0; open < kOpens; ++open)
        script << "open " << address << "\nwait idle\nexpect " << kind.shows << "\n";
    const auto file = testing_support::tempDir() / "opens.jcs";
    std::ofstream(file) << script.str();
    std::shared_ptr<CountingDelegate> client;
    std::ostringstream out;
    std::ostringstream err;
    const int status = JobClientProgram::run(
        { "--demo", "--fresh", "--no-launch-hold", "--home", (testing_support::tempDir() / "home").string(), "--script",
          file.string() },
        [&client] {
            client = std::make_shared<CountingDelegate>();
            return client;
        },
        out, err);
    ui::Application::resetForTesting();
    ASSERT_EQ(status, 0) << err.str();
    ASSERT_EQ(client->atOpen.size(), static_cast<std::size_t>(kOpens));
    std::string counts;
    for (const auto& each : client->atOpen)
        counts += std::to_string(each.views) + "/" + std::to_string(each.controllers) + " ";
    counts += std::to_string(client->atEnd.views) + "/" + std::to_string(client->atEnd.controllers);
    // What one opening leaves, settled: as the third open begins, when the way back to home (and
    // its table's cells made anew) has been taken once. A screen kept keeps its controller and
    // views, so the later openings would add at least one of each apiece; a view or two that
    // comes once, late, and stays is no screen kept.
    const Live once = client->atOpen[2];
    const std::size_t later = kOpens - 2;
    EXPECT_LT(client->atEnd.views, once.views + later) << "views/controllers as each open began, then at the end: " << counts;
    EXPECT_LE(client->atEnd.controllers, once.controllers)
        << "views/controllers as each open began, then at the end: " << counts;
}

INSTANTIATE_TEST_SUITE_P(EachKindOfScreen, ScreensLetGo,
    testing::Values(
        ScreenKind { "NativeScreenWithTables", "tovanapp://jobdetail?param=880101", "Java开发工程师" },
        ScreenKind { "WebPage", "tovanapp://videospeech?param=PAGES/touch/zt/nwft/index/index.html", "本期：从实习生到技术骨干" },
        ScreenKind { "ScreenWithPictures", "tovanapp://careertalk?param=770100", "举办时间" }),
    [](const testing::TestParamInfo<ScreenKind>& info) { return std::string(info.param.name); });
