#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/services/CellularRadio.h"
#include "platform/services/LocationSimulator.h"
#include "platform/ui/Application.h"
#include "platform/web/PageProcess.h"
#include "tests/jobclient/StandInApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/JobClientProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>
#include <functional>
#include <sstream>

namespace {

// Holds what one run leaves behind, so a test can look at it after the program has ended. The
// application object is process-wide, so it is reset on both sides of each test. `home` is a plain
// member that tests point elsewhere before calling `run`.
class JobClientProgramTest : public testing::Test {
protected:
    void SetUp() override { ui::Application::resetForTesting(); }
    void TearDown() override { ui::Application::resetForTesting(); }

    // Returns the program's exit status. The script goes through a real file because the program
    // takes a path, and the file is overwritten by the next call.
    int run(std::vector<std::string> arguments, const std::string& script)
    {
        auto file = testing_support::tempDir() / "script.jcs";
        std::ofstream(file) << script;
        // Added behind the test's own arguments, so in `run({ "--live" }, ...)` the option is
        // followed by `--home` and not by a port number.
        arguments.insert(arguments.end(), { "--home", home.string(), "--script", file.string() });
        // Emptied before each run, so that checks on position and line count see the output of the
        // last run alone.
        out.str({});
        err.str({});
        return JobClientProgram::run(
            arguments,
            [this] {
                // Called by the program when it launches. A run refused earlier never gets here
                // and leaves `application` as it was, which is how tests prove that nothing was
                // launched; a test with several runs must therefore reset it first.
                application = std::make_shared<StandInApplication>();
                return application;
            },
            out, err);
    }

    // Only a path: nothing is created here, so a test decides whether the program meets a missing,
    // empty or filled folder.
    std::filesystem::path home = testing_support::tempDir() / "home";
    std::shared_ptr<StandInApplication> application;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(JobClientProgramTest, BootsTheApplicationRunsTheScriptAndEndsIt)
{
    EXPECT_EQ(run({ "--screen", "320x480", "--system-version", "7.1", "--network", "cellular", "--carrier",
                    "中国联通", "--location", "23.13,113.26" },
                  "tab 1\nexpect 个人中心\ntexts\n"),
              0)
        << err.str();
    // The fixture shares ownership with the program, so the recorded events can still be read
    // after the run is over.
    ASSERT_TRUE(application);
    EXPECT_EQ(application->events.front(), "launch");
    EXPECT_EQ(application->events.back(), "terminate");
    EXPECT_NE(out.str().find("个人中心\n"), std::string::npos);
    // The sandbox root outlives the run, as do the device, network, carrier and location settings
    // checked below.
    EXPECT_EQ(fnd::Sandbox::root(), home);

    auto& device = fnd::Device::current();
    EXPECT_EQ(device.screenSize().height, 480);
    EXPECT_EQ(device.systemVersion(), "7.1");
    EXPECT_EQ(net::Reachability::internet().currentReachabilityStatus(), net::Reachability::Status::ReachableViaWWAN);
    auto carrier = svc::CellularRadio::shared().carrier();
    // Must hold before the dereferences below.
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->carrierName, "中国联通");
    EXPECT_EQ(carrier->mobileNetworkCode, "01");
    EXPECT_EQ(svc::LocationSimulator::shared().authorizationStatus(), svc::AuthorizationStatus::AuthorizedWhenInUse);

    // A second run in the same process and on the same home. The script is well formed but its
    // expectation fails, which gives 1 and not the 2 of a usage error.
    EXPECT_EQ(run({}, "expect 不在屏幕上\n"), 1);
    EXPECT_NE(err.str().find("expect \"不在屏幕上\" failed"), std::string::npos);
}

TEST_F(JobClientProgramTest, ALiveRunOfAScriptEndsAtTheScriptsEndWithItsStatus)
{
    // The page is served while the script runs; standard input plays no part.
    EXPECT_EQ(run({ "--live" }, "tab 1\nexpect 个人中心\n"), 0) << err.str();
    // Matched only up to the colon, since no port was asked for and the number is not known
    // beforehand.
    EXPECT_NE(out.str().find("live: http://127.0.0.1:"), std::string::npos) << out.str();
    ASSERT_TRUE(application);
    EXPECT_EQ(application->events.back(), "terminate");
    // Serving the page must not hide a failed script: the status is the same as without `--live`.
    EXPECT_EQ(run({ "--live" }, "expect 不在屏幕上\n"), 1);
}

TEST_F(JobClientProgramTest, UsageErrorsEndWithStatusTwoBeforeAnythingStarts)
{
    // The value is not of the form width x height, as `320x480` is.
    EXPECT_EQ(run({ "--screen", "wide" }, "texts\n"), 2);
    EXPECT_NE(err.str().find("--screen"), std::string::npos);
    EXPECT_NE(err.str().find("usage: jobclient"), std::string::npos);
    // Every status it ends with, a stop signal's too.
    EXPECT_NE(err.str().find("Exit status: 0 "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("128 + the signal"), std::string::npos) << err.str();
    EXPECT_FALSE(application) << "nothing was launched";

    std::ostringstream missingOut;
    std::ostringstream missingErr;
    // Called directly, with streams of its own, because the helper would write a script that can
    // be read. The factory is empty, so the run has to end on the script before it needs an
    // application.
    EXPECT_EQ(JobClientProgram::run({ "--home", home.string(), "--script", (home / "none.jcs").string() }, {},
                                    missingOut, missingErr),
              2);
    EXPECT_NE(missingErr.str().find("cannot read the script"), std::string::npos);
}

// Made unwritable by what stands in the way, which stops root as well as anyone else.
TEST_F(JobClientProgramTest, AHomeItCannotWriteIsSaidOnceAndEndsWithStatusTwo)
{
    const auto file = testing_support::tempDir() / "a-file";
    std::ofstream(file) << "not a folder";
    const auto sandbox = testing_support::tempDir() / "sandbox";
    // Lays out a proper sandbox first, so that the one thing wrong with it is the replaced folder.
    fnd::Sandbox::setRoot(sandbox);
    // This removes a folder only while it is empty, and it has to go before a file can take its
    // name.
    std::filesystem::remove(sandbox / "Library/Preferences");
    std::ofstream(sandbox / "Library/Preferences") << "not a folder";
    // The path to be named is the obstacle, not always the home that was given: for `a-file/home`
    // the note must name `a-file`.
    const struct {
        const char* name;
        std::filesystem::path home;
        std::filesystem::path named; // what the note says cannot be written
    } cases[] = { { "a folder under a file", file / "home", file },
                  { "a file", file, file },
                  { "a sandbox with a file in place of a folder", sandbox, sandbox / "Library/Preferences" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        application.reset();
        home = c.home;
        EXPECT_EQ(run({}, "texts\n"), 2);
        EXPECT_FALSE(application) << "nothing was launched";
        const auto said = err.str();
        // Position 0 means that nothing is printed before the note; the count of newlines below
        // then shows that it is the only line.
        EXPECT_EQ(said.find("jobclient: " + c.named.string() + " cannot be written ("), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
}

TEST_F(JobClientProgramTest, AFreshStartEmptiesOnlyAMarkedSandbox)
{
    fnd::Sandbox::setRoot(home); // a new folder: made and marked as a sandbox
    ASSERT_TRUE(fnd::Sandbox::isMarked(home));
    std::ofstream(home / "Documents/job.db") << "old";
    std::ofstream(home / "Library/Preferences/defaults.plist") << "old";
    // Lies at the top of the home, outside the sandbox's own folders, so emptying has to pass it
    // by while the two files above go.
    std::ofstream(home / "notes.txt") << "mine";

    // An empty script is a valid one and ends with 0.
    EXPECT_EQ(run({ "--fresh" }, ""), 0) << err.str();
    EXPECT_FALSE(std::filesystem::exists(home / "Documents/job.db"));
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Preferences/defaults.plist"));
    EXPECT_TRUE(std::filesystem::exists(home / "notes.txt")) << "a file of someone else's stays";
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents")) << "the sandbox is laid out again";
    EXPECT_TRUE(fnd::Sandbox::isMarked(home));
}

TEST_F(JobClientProgramTest, AFreshStartRefusesAFolderThatIsNoSandboxAndTouchesNothing)
{
    auto realSandbox = testing_support::tempDir() / "real-sandbox";
    fnd::Sandbox::setRoot(realSandbox);
    ASSERT_TRUE(fnd::Sandbox::isMarked(realSandbox));
    auto mark = [](const std::filesystem::path& folder) { return folder / fnd::Sandbox::kMarkerName; };

    // `markIt` runs once the folder exists and puts in place whatever stands where the mark
    // belongs; `why` is the part of the message that must explain the refusal.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> markIt;
        const char* why;
    };
    // Two reasons are told apart: no entry of the mark's name at all, and an entry that is there
    // but does not count.
    const char* noMark = "holds other files and no .jobclient-sandbox";
    const char* notAMark = "its .jobclient-sandbox is not the mark";
    const std::vector<Case> cases = {
        { "shaped like a sandbox, never marked", [](const auto&) {}, noMark },
        { "an empty mark", [&](const auto& folder) { std::ofstream(mark(folder)); }, notAMark },
        { "a link to a real sandbox's mark",
          [&](const auto& folder) { std::filesystem::create_symlink(mark(realSandbox), mark(folder)); }, notAMark },
        { "a folder named like the mark",
          [&](const auto& folder) { std::filesystem::create_directory(mark(folder)); }, notAMark },
        { "a mark naming another folder",
          [&](const auto& folder) { std::filesystem::copy_file(mark(realSandbox), mark(folder)); }, notAMark },
        // Any folder could carry a copy of the heading that older builds wrote alone.
        { "the heading alone", [&](const auto& folder) { std::ofstream(mark(folder)) << "jobclient sandbox\n"; },
          notAMark },
        { "the mark with more after it",
          [&](const auto& folder) {
              // The heading and the folder's own canonical path, followed by one line too many.
              // The path can be resolved because the folder is made before `markIt` is called.
              std::ofstream(mark(folder)) << "jobclient sandbox\n" << std::filesystem::canonical(folder).string() << "\nmore\n";
          },
          notAMark },
    };
    int index = 0;
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        application.reset();
        // A new folder for each case, from `someones-0` to `someones-6`, so no case sees what an
        // earlier one left.
        home = testing_support::tempDir() / ("someones-" + std::to_string(index++));
        // Someone's own folder, shaped like a sandbox.
        std::filesystem::create_directories(home / "Documents");
        std::ofstream(home / "Documents/thesis.txt") << "three years of work";
        std::filesystem::create_directories(home / "tmp");
        refused.markIt(home);
        // Counts the top level only: 2 for the unmarked folder (`Documents` and `tmp`), 3 where a
        // mark of some kind was added. Taken after `markIt`, so the mark itself has to survive
        // too.
        auto entriesBefore = std::distance(std::filesystem::directory_iterator(home), {});

        EXPECT_EQ(run({ "--fresh" }, "texts\n"), 2);
        EXPECT_NE(err.str().find("not a jobclient sandbox"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(refused.why), std::string::npos) << err.str();
        EXPECT_FALSE(application) << "nothing was launched";
        EXPECT_TRUE(std::filesystem::exists(home / "Documents/thesis.txt"));
        EXPECT_FALSE(std::filesystem::exists(home / "Library")) << "nothing was laid out either";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home), {}), entriesBefore);
        EXPECT_FALSE(fnd::Sandbox::isMarked(home));
    }
    // Two of the cases link to or copy this mark, so a refusal that wrote or removed through the
    // link would show here.
    EXPECT_TRUE(fnd::Sandbox::isMarked(realSandbox)) << "the real sandbox keeps its mark";

    auto plainFile = testing_support::tempDir() / "a-file";
    std::ofstream(plainFile) << "x";
    home = plainFile;
    EXPECT_EQ(run({ "--fresh" }, "texts\n"), 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(plainFile));

    home = testing_support::tempDir() / "empty";
    // With nothing in it there is nothing to lose, so the missing mark is no reason to refuse.
    std::filesystem::create_directories(home);
    EXPECT_EQ(run({ "--fresh" }, ""), 0) << "an empty folder becomes a sandbox: " << err.str();
    EXPECT_TRUE(fnd::Sandbox::isMarked(home));
}

// A sandbox this user may not change is left whole and said so; the program does not start.
// Root may change any folder, so the check runs as an ordinary user in a child process.
TEST_F(JobClientProgramTest, AFreshStartOnAReadOnlySandboxRemovesNothingAndFails)
{
    // Runs in the child and never returns: each way out is `_Exit` with its own status, 3 when the
    // ids cannot be dropped, 4 without a temporary folder, 1 when the check fails and 0 when it
    // holds.
    auto emptyReadOnly = [] {
        // The group goes first, since a process that has given up root may no longer change its
        // group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(3);
        // A writable array, because `mkdtemp` replaces the X's in place. The folder is made after
        // the ids change, so the child owns it.
        char pattern[] = "/tmp/jobclient-readonly-XXXXXX";
        if (!::mkdtemp(pattern))
            std::_Exit(4);
        const std::filesystem::path home = std::filesystem::path(pattern) / "home";
        fnd::Sandbox::setRoot(home);
        std::ofstream(home / "Documents/job.db") << "kept";
        // Without write permission on the folder, the entries in it cannot be removed. The other
        // folders stay writable, so a removal that began with them would succeed and be noticed.
        std::filesystem::permissions(home / "Documents", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        // Gives the reason when it refuses and no value when the sandbox was emptied.
        const auto refused = JobClientProgram::emptySandbox(home);
        const bool kept = std::filesystem::exists(home / "Documents/job.db")
            && std::filesystem::exists(home / "Library/Preferences") && fnd::Sandbox::isMarked(home);
        // Needed before the clean-up, which could not remove `job.db` from a read-only folder.
        std::filesystem::permissions(home / "Documents", std::filesystem::perms::owner_all);
        std::filesystem::remove_all(pattern);
        std::cerr << refused.value_or("emptied") << (kept ? " / all kept" : " / something went") << std::endl;
        std::_Exit(refused && kept ? 0 : 1);
    };
    // The pattern is a regular expression, hence the escaped brackets, and is searched for within
    // the child's error output, so the path in front of `Documents` may be anything.
    EXPECT_EXIT(emptyReadOnly(), testing::ExitedWithCode(0),
                "Documents cannot be changed \\(read-only\\); nothing was removed / all kept");
}

// --demo finds its data in the tree that holds the program, wherever that tree now lies, and
// only without one in the folder the program was built from; a folder with neither its accounts
// nor its data counts for nothing, one with either is used (and the start says what it lacks).
TEST(SampleServiceRoot, IsTheProgramsOwnTreesWhereverItLiesElseTheBuiltInFolderElseNone)
{
    // The trees lie side by side, and `moved` has no `tools` folder of its own, so a search
    // climbing out of one tree does not run into another's data.
    const auto moved = testing_support::tempDir() / "moved";
    const auto data = moved / "tree/tools/sample-service";
    std::filesystem::create_directories(data / "data");
    std::ofstream(data / "accounts.json") << "[]";
    std::filesystem::create_directories(moved / "half/tools/sample-service");
    std::ofstream(moved / "half/tools/sample-service/accounts.json") << "[]";
    std::filesystem::create_directories(moved / "no-accounts/tools/sample-service/data");
    std::filesystem::create_directories(moved / "bare/tools/sample-service");
    // A source file is neither accounts nor data, so this folder must be passed over.
    std::ofstream(moved / "bare/tools/sample-service/main.cpp") << "";
    // Data that is there but broken counts: the start says what is wrong with it.
    const auto broken = moved / "broken/tools/sample-service";
    std::filesystem::create_directories(broken);
    std::ofstream(broken / "accounts.json") << "[";
    // A file where a folder is expected, beside accounts that are cut short: being there is enough
    // to be chosen.
    std::ofstream(broken / "data") << "";
    const auto built = moved / "built/tools/sample-service";
    std::filesystem::create_directories(built / "data");
    std::ofstream(built / "accounts.json") << "[]";
    const std::filesystem::path gone = "/built/tools/sample-service";
    // `root` is the expected answer, with no value when neither place will do. For
    // `tree/build/bin/jobclient` the search passes `bin` and `build` and finds
    // `tools/sample-service` under `tree`; the `out/asan/bin` case lies one level deeper and must
    // end at the same folder, although a usable built-in one exists.
    const struct {
        const char* name;
        std::filesystem::path program;
        std::filesystem::path builtIn;
        std::optional<std::filesystem::path> root;
    } cases[] = {
        { "a moved tree's build folder", moved / "tree/build/bin/jobclient", gone, data },
        { "a deeper build folder", moved / "tree/out/asan/bin/jobclient", built, data },
        { "no tree above the program", moved / "elsewhere/jobclient", built, built },
        { "a tree with its accounts alone", moved / "half/build/bin/jobclient", built, moved / "half/tools/sample-service" },
        { "a tree with its data folder alone", moved / "no-accounts/build/bin/jobclient", built,
          moved / "no-accounts/tools/sample-service" },
        { "a tree without its data files", moved / "bare/build/bin/jobclient", built, built },
        { "a tree with its data broken", moved / "broken/build/bin/jobclient", built, broken },
        { "no program path", {}, built, built },
        { "no tree above, the built-in folder gone", moved / "elsewhere/jobclient", gone, std::nullopt },
        { "a tree without its data files, the built-in folder without its own", moved / "bare/build/bin/jobclient",
          moved / "bare/tools/sample-service", std::nullopt },
        { "no program path, the built-in folder gone", {}, gone, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobClientProgram::sampleServiceRoot(c.program, c.builtIn), c.root);
    }
}

} // namespace

namespace {

// The page program's zygote among the test's children, started to prepare ahead (--ahead): its
// pid, or 0.
int zygoteStartedAhead()
{
    for (const int pid : testing_support::childProcesses()) {
        // The kernel gives the arguments with a zero byte after each one. For a child that has
        // ended meanwhile nothing is read, so it simply does not match.
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
        std::ostringstream arguments;
        arguments << cmdline.rdbuf();
        const std::string text = arguments.str();
        // The zero byte is part of what is searched for, so that an argument has to end there:
        // `--zygote=30` would not pass for `--zygote=3`.
        if (text.find(std::string("--zygote=3") + '\0') != std::string::npos && text.find(std::string("--ahead") + '\0') != std::string::npos)
            return pid;
    }
    return 0;
}

} // namespace

// The program prepares what pages need behind its first screen, itself: the page program's
// zygote is started ahead as it boots, before any page is asked for.
TEST_F(JobClientProgramTest, ThePagesZygoteIsPreparedAheadAsTheProgramBoots)
{
    if (!web::PageProcess::kForksFromZygote)
        GTEST_SKIP() << "this build starts every page process";
    // A zygote from an earlier test in this process would be taken for the one this run starts, so
    // it is let go and the wait below sees it off first.
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram("");
    // The zygotes ended are reaped on a thread of their own.
    ASSERT_TRUE(testing_support::runUntil([] { return zygoteStartedAhead() == 0; }, 30));
    EXPECT_EQ(run({}, "tab 1\nexpect 个人中心\n"), 0) << err.str();
    // Its arguments are read from /proc once its program has taken over the process, which a
    // busy machine may hold back a while after the start.
    EXPECT_TRUE(testing_support::runUntil([] { return zygoteStartedAhead() != 0; }, 30)) << "no zygote was prepared ahead\n"
                                                                                        << err.str();
    // Done again so that the zygote prepared here is not left to the tests that follow.
    web::PageProcess::letSpareGo();
    web::PageProcess::setZygoteProgram("");
}
