#include "tests/support/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"
#include "platform/net/Transfer.h"
#include "platform/net/URLCache.h"
#include "platform/services/StandIns.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoAlbum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support {

namespace {

struct Current {
    std::filesystem::path dir;
    std::shared_ptr<fnd::VirtualClock> clock;
};

Current& current()
{
    static Current value;
    return value;
}

std::filesystem::path makeTempDir()
{
    auto base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "jobclient-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// The stand-ins of the outside world are process-wide: each test starts from their defaults.
void resetOutsideWorld()
{
    svc::resetStandIns();
    media::AudioSession::sharedInstance().reset();
    net::Reachability::internet().setStatus(net::Reachability::Status::ReachableViaWiFi);
    net::CookieStore::shared().deleteAllCookies();
    net::URLCache::shared().removeAllCachedResponses();
    net::resumeTransfers();
    net::setReplyLimit(0);
    ui::Application::resetForTesting();
    ui::ImageLoader::shared().reset();
    ui::PhotoAlbum::reset();
    ui::ImagePickerController::resetSources();
}

class PerTestEnvironment : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        auto& state = current();
        state.dir = makeTempDir();
        std::filesystem::create_directories(packageDir());
        fnd::Sandbox::setRoot(sandboxRoot());
        fnd::Bundle::setMainPath(packageDir());
        fnd::UserDefaults::resetStandard();
        fnd::Device::current().reset();
        resetOutsideWorld();
        state.clock = std::make_shared<fnd::VirtualClock>();
        fnd::Clock::install(state.clock);
        fnd::RunLoop::main().reset();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        auto& state = current();
        fnd::RunLoop::main().reset();
        fnd::NotificationCenter::defaultCenter().removeAllObservers();
        fnd::UserDefaults::resetStandard();
        fnd::Clock::install(nullptr);
        state.clock.reset();
        std::error_code ignored;
        if (!std::getenv("JOBCLIENT_KEEP_TEST_DIRS"))
            std::filesystem::remove_all(state.dir, ignored);
        state.dir.clear();
    }
};

} // namespace

void installPerTestEnvironment()
{
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment());
}

std::filesystem::path tempDir()
{
    return current().dir;
}

std::filesystem::path sandboxRoot()
{
    return current().dir / "sandbox";
}

std::filesystem::path packageDir()
{
    return current().dir / "package";
}

fnd::VirtualClock* virtualClock()
{
    return current().clock.get();
}

void useSystemClock()
{
    fnd::Clock::install(nullptr);
    current().clock.reset();
}

void runUntilIdle()
{
    fnd::RunLoop::main().runUntilIdle();
}

void advance(double seconds)
{
    fnd::RunLoop::main().advance(seconds);
}

bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds)
{
    return fnd::RunLoop::main().runUntil(condition, realTimeoutSeconds);
}

void keepPicture(const gfx::Image& picture, const std::string& name)
{
    const char* folder = std::getenv("JOBCLIENT_SCREENSHOT_DIR");
    if (!folder)
        return;
    auto png = picture.pngData();
    if (!png)
        return;
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

} // namespace testing_support
