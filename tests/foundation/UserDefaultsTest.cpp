/*
 * Exercises the standard UserDefaults store against a real property list file in a sandbox folder.
 * A change is visible in memory at once; synchronize on the main thread only asks for a save,
 * which is handed to a writer queue when the run loop turn ends, while on another thread it writes
 * directly. Tests therefore call endTurn before they look at the file, and reopen to see what a
 * new process would load. The sandbox root, the main bundle path and the standard store are
 * process-wide, so each test sets them up before its first use of the store. Two tests outside the
 * fixture end a child process and inspect the file it left.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/foundation/HostilePropertyLists.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The end of a main-thread turn, and the write it hands to the writer queue.
void endTurn()
{
    // The loop has to run first: it is the end of the turn that queues the write, so draining the
    // workers before it could return with nothing written.
    testing_support::runUntilIdle();
    ASSERT_TRUE(fnd::DispatchQueue::drainWorkers(10));
}

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The root is set before the identifier because setBundleIdentifier resets the store, and
        // the next standard() must find both in place.
        fnd::Sandbox::setRoot(testing_support::sandboxRoot());
        setBundleIdentifier("com.example.jobs");
    }

    void setBundleIdentifier(const std::string& identifier)
    {
        // The store's file is named after CFBundleIdentifier, so the identifier is given through a
        // real Info.plist. The reset comes last, so that the next use of the store takes its name
        // from the new bundle.
        auto package = testing_support::packageDir();
        ASSERT_TRUE(files.writeAtomically(package / "Info.plist",
                                          fnd::writePropertyList({ { "CFBundleIdentifier", identifier } }, fnd::PlistFormat::Xml)));
        fnd::Bundle::setMainPath(package);
        fnd::UserDefaults::resetStandard();
    }

    // What a process started afresh on the same sandbox would find.
    fnd::UserDefaults& reopen()
    {
        // Changes that were not saved are dropped here, as they would be in a crash. Callers go on
        // with the returned reference, not with one taken before the reset.
        fnd::UserDefaults::resetStandard();
        return fnd::UserDefaults::standard();
    }

    std::optional<fnd::Value> fileContents()
    {
        // Reads the file itself, past the store's memory, so a test can tell a stored value from
        // one that is only pending. The result is empty when the file is missing or cannot be
        // parsed.
        const auto file = fnd::UserDefaults::standard().filePath();
    auto bytes = files.contents(file);
        return bytes ? fnd::readPropertyList(*bytes) : std::nullopt;
    }

    fnd::FileManager& files = fnd::FileManager::defaultManager();
};

TEST_F(UserDefaultsTest, ValuesOfEveryKindSurviveARestart)
{
    auto& defaults = fnd::UserDefaults::standard();
    fnd::Value dictionary = { { "cityCode", "9000000000" }, { "cityName", "全国" } };
    defaults.setString("text", "你好");
    defaults.setInteger("integer", -42);
    defaults.setDouble("real", 1.5);
    defaults.setBool("flag", true);
    // The zero byte at the end would be lost if data were handled as a C string.
    defaults.setData("data", { 0x89, 'P', 'N', 'G', 0 });
    defaults.setObject("array", fnd::Value::array({ "a", 1, false }));
    defaults.setObject("dictionary", dictionary);
    // On the main thread this does not mean the file is written yet; endTurn below waits for that.
    ASSERT_TRUE(defaults.synchronize());
    endTurn();

    EXPECT_EQ(defaults.filePath(), fnd::Sandbox::preferences() / "com.example.jobs.plist");
    auto bytes = files.contents(defaults.filePath());
    ASSERT_TRUE(bytes);
    // A binary property list starts with these eight bytes, so this checks the format chosen for
    // the file.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");

    auto& fresh = reopen();
    EXPECT_EQ(fresh.stringForKey("text"), "你好");
    EXPECT_EQ(fresh.integerForKey("integer"), -42);
    EXPECT_DOUBLE_EQ(fresh.doubleForKey("real"), 1.5);
    EXPECT_TRUE(fresh.boolForKey("flag"));
    EXPECT_EQ(fresh.dataForKey("data"), (fnd::Bytes { 0x89, 'P', 'N', 'G', 0 }));
    EXPECT_EQ(fresh.arrayForKey("array"), fnd::Value::array({ "a", 1, false }));
    EXPECT_EQ(fresh.dictionaryForKey("dictionary"), dictionary);
    // Seven keys were set above; the store must not add any of its own.
    EXPECT_EQ(fresh.dictionaryRepresentation().size(), 7u);
}

// A process killed as it wrote the store (a second Ctrl-C as the client ends) leaves its temporary
// file beside it: the next start removes it, and only names a write of the store makes, of a
// writer no longer running.
TEST_F(UserDefaultsTest, TheNextStartRemovesWhatAKilledWriteLeft)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setString("kept", "yes");
    ASSERT_TRUE(defaults.synchronize());
    endTurn();
    const auto file = defaults.filePath();
    const std::string name = file.filename().string();
    // A writer that has ended: a program this test ran, reaped.
    pid_t ended = -1;
    // The argument array takes pointers to non-const char, so the name needs a writable array
    // instead of a literal.
    char program[] = "true";
    char* arguments[] = { program, nullptr };
    ASSERT_EQ(::posix_spawnp(&ended, "true", nullptr, nullptr, arguments, environ), 0);
    // Reaping matters: until it is waited for, an ended child still holds its process id and could
    // pass for a running writer.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string endedWriter = std::to_string(ended);
    // The full pattern is a dot, the store's file name, ".tmp-", the writer's process id, a dash
    // and a number.
    const std::string leftover = "." + name + ".tmp-" + endedWriter + "-3";
    // Apart from the store itself and a plain text file, each name misses the pattern or its
    // condition in one point: a live process id, no number at the end, an id that is not a number,
    // no leading dot, or another store's name.
    std::vector<std::string> kept { name,
        "." + name + ".tmp-" + std::to_string(::getpid()) + "-7", // a writer that still runs
        "." + name + ".tmp-" + endedWriter + "-", "." + name + ".tmp-x-1", name + ".tmp-" + endedWriter + "-3",
        ".other.plist.tmp-" + endedWriter + "-3", "notes.txt" };
    // The store's own file was already written by the save above; filling it with "left" would
    // damage it.
    for (const auto& each : kept) {
        if (each != name)
            std::ofstream(file.parent_path() / each) << "left";
    }
    std::ofstream(file.parent_path() / leftover) << "bplist00";

    // Opening the store is what triggers the removal, so this must come before the folder is
    // listed.
    EXPECT_EQ(reopen().stringForKey("kept"), "yes");
    // The two lists are compared element by element, so the expected names have to be in sorted
    // order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(files.contentsOfDirectory(file.parent_path()), kept);
}

TEST_F(UserDefaultsTest, ReadsConvertLikeThePlatform)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setInteger("number", 2000);
    defaults.setDouble("real", 1.5);
    defaults.setBool("yes", true);
    defaults.setString("leading", "42abc");
    defaults.setString("word", "YES");
    defaults.setObject("list", fnd::Value::array({ 1 }));

    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    // The plain getters answer a missing key with false, 0 or an empty string. Only the optional
    // ones can tell a missing key from a stored empty value.
    EXPECT_EQ(defaults.stringForKey("absent"), "");
    EXPECT_FALSE(defaults.optionalStringForKey("absent"));
    EXPECT_FALSE(defaults.objectForKey("absent"));

    EXPECT_EQ(defaults.stringForKey("number"), "2000");
    EXPECT_EQ(defaults.stringForKey("real"), "1.5");
    // A boolean reads as the number it stands for, not as "true".
    EXPECT_EQ(defaults.stringForKey("yes"), "1");
    // Leading digits are enough for an integer; the rest of the text is ignored.
    EXPECT_EQ(defaults.integerForKey("leading"), 42);
    EXPECT_TRUE(defaults.boolForKey("word"));
    EXPECT_TRUE(defaults.boolForKey("number"));
    // Scalars convert into one another, but containers and data do not: asking for the wrong one
    // gives nothing or a null value, not a guess.
    EXPECT_FALSE(defaults.optionalStringForKey("list"));
    EXPECT_TRUE(defaults.dictionaryForKey("list").is_null());
    EXPECT_TRUE(defaults.arrayForKey("number").is_null());
    EXPECT_FALSE(defaults.dataForKey("leading"));
}

TEST_F(UserDefaultsTest, ARemovalWithoutSynchronizeIsVisibleAtOnceButNotYetStored)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setString("SchemaURLOpen", "x");
    defaults.setString("kept", "y");
    ASSERT_TRUE(defaults.synchronize());
    endTurn();

    defaults.removeObjectForKey("SchemaURLOpen");
    EXPECT_FALSE(defaults.objectForKey("SchemaURLOpen"));
    defaults.setString("unsaved", "z");

    // A crash now: the file still has the old state.
    auto& reopened = reopen();
    EXPECT_EQ(reopened.stringForKey("SchemaURLOpen"), "x");
    EXPECT_FALSE(reopened.objectForKey("unsaved"));

    // The reset brought the key back from the file, so it has to be removed again, this time with
    // a save.
    reopened.removeObjectForKey("SchemaURLOpen");
    ASSERT_TRUE(reopened.synchronize());
    endTurn();
    EXPECT_FALSE(reopen().objectForKey("SchemaURLOpen"));
    // Comparing the whole content also shows that "unsaved" did not slip in with the later save.
    EXPECT_EQ(fileContents(), (fnd::Value { { "kept", "y" } }));
}

TEST_F(UserDefaultsTest, SettingNullRemovesTheKey)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setString("headimage.jpg", "x");
    // A property list has no null, so a null value cannot be stored and stands for removal.
    defaults.setObject("headimage.jpg", fnd::Value());
    EXPECT_FALSE(defaults.objectForKey("headimage.jpg"));
}

TEST_F(UserDefaultsTest, TheExitHookWritesOnlyPendingChanges)
{
    auto& defaults = fnd::UserDefaults::standard();
    fnd::UserDefaults::synchronizeStandardAtExit();
    EXPECT_FALSE(files.fileExists(defaults.filePath())) << "nothing pending, nothing written";

    defaults.setString("isFirstLogin", "1");
    // The hook writes before it returns, so the file can be read without endTurn.
    fnd::UserDefaults::synchronizeStandardAtExit();
    EXPECT_EQ(fileContents(), (fnd::Value { { "isFirstLogin", "1" } }));

    // A sandbox removed as a whole is not brought back by the flush.
    defaults.setString("late", "1");
    ASSERT_TRUE(files.removeItem(fnd::Sandbox::root()));
    fnd::UserDefaults::synchronizeStandardAtExit();
    EXPECT_FALSE(files.fileExists(fnd::Sandbox::root()));
}

// A death-test child re-runs its test without the per-test harness, so the parent hands it
// its folder through the environment variable `variable`.
void useFolder(const std::filesystem::path& dir)
{
    // The store is reset last, so that its next use is based on this sandbox and package.
    fnd::Sandbox::setRoot(dir / "sandbox");
    fnd::Bundle::setMainPath(dir / "package");
    fnd::UserDefaults::resetStandard();
}

void shareFolderWithTheChild(const char* variable)
{
    // In this style the child starts the test program again and runs this test from the top,
    // instead of going on from a fork. Parent and child therefore both pass through here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits the variable, so finding it set means that the folder is already chosen.
    // Only the parent creates one, and both then work on the same files.
    if (std::getenv(variable) == nullptr) {
        useFolder(testing_support::tempDir());
        ::setenv(variable, testing_support::tempDir().c_str(), 1);
    }
}

TEST(UserDefaultsExitTest, AnOrderlyExitStoresUnsynchronizedChanges)
{
    constexpr const char* variable = "JOBCLIENT_DEFAULTS_EXIT_DIR";
    shareFolderWithTheChild(variable);
    // The child neither synchronizes nor ends a turn: the value can reach the file only through
    // what runs in std::exit.
    EXPECT_EXIT(
        {
            useFolder(std::getenv(variable));
            fnd::UserDefaults::standard().setString("SchemaURLOpen", "{\"param\":\"a\"}");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    ::unsetenv(variable);
    // The parent must load the file the child wrote, not a store it may have opened earlier.
    fnd::UserDefaults::resetStandard();
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("SchemaURLOpen"), "{\"param\":\"a\"}");
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheChangesPending)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setString("key", "value");
    auto preferences = fnd::Sandbox::preferences();
    ASSERT_TRUE(files.removeItem(preferences));
    // With a plain file where the folder should be, the store's file cannot be created inside it,
    // so each write fails until the file is removed.
    ASSERT_TRUE(files.writeTextAtomically(preferences, "a file where the folder should be"));
    // It starts as true so that the false checked below can only come from synchronize.
    bool written = true;
    std::thread([&] { written = defaults.synchronize(); }).join();
    EXPECT_FALSE(written) << "off the main thread the write is at once, and its failure told";
    // On the main thread the write happens later, so its failure cannot show in this result, which
    // is ignored.
    defaults.synchronize();
    endTurn();

    ASSERT_TRUE(files.removeItem(preferences));
    // Nothing is set again after the failures. The value reaches the file only if the failed
    // writes left it marked as pending.
    fnd::UserDefaults::synchronizeStandardAtExit();
    EXPECT_EQ(fileContents(), (fnd::Value { { "key", "value" } }));
}

TEST_F(UserDefaultsTest, ADamagedStoreIsKeptAsideAndSavesWorkAgain)
{
    const auto file = fnd::Sandbox::preferences() / "com.example.jobs.plist";
    const auto aside = fnd::Sandbox::preferences() / "com.example.jobs.plist.damaged";
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        { "random bytes", [&] { ASSERT_TRUE(files.writeTextAtomically(file, "bplist00\x01\x02 not a list")); } },
        { "cut short", [&] {
             // Half of a valid binary list still starts with the right header, so the damage shows
             // only when the rest is parsed.
             auto whole = fnd::writePropertyList({ { "userId", "42" } }, fnd::PlistFormat::Binary);
             whole.resize(whole.size() / 2);
             ASSERT_TRUE(files.writeAtomically(file, whole));
         } },
        { "not a dictionary", [&] {
             // The file parses without error, but its root is an array, and a store needs keys.
             ASSERT_TRUE(files.writeAtomically(file, fnd::writePropertyList(fnd::Value::array({ 1, 2 }), fnd::PlistFormat::Xml)));
         } },
        { "100,000 nested arrays", [&] {
             // A reader that calls itself for each level could run out of stack here; the store
             // has to come up empty instead of crashing.
             ASSERT_TRUE(files.writeAtomically(file, foundation_testing::nestedBinaryContainers(100000)));
         } },
        { "a folder in its place", [&] {
             ASSERT_TRUE(files.createDirectory(file, false));
             ASSERT_TRUE(files.writeTextAtomically(file / "inside.txt", "kept"));
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are cleared for each case. If the last damaged copy stayed, the next would go to a
        // numbered name and the checks on "aside" would look at the wrong one. A result of false,
        // when there is nothing to remove, does not matter.
        files.removeItem(file);
        files.removeItem(aside);
        c.damage();
        // A folder has no bytes to compare, so "before" stays empty for it and the file inside is
        // checked instead.
        auto before = fs::is_directory(file) ? std::optional<fnd::Bytes>() : files.contents(file);

        // Opening the store finds the damage and moves it away, which frees the path for the save
        // below.
        auto& defaults = reopen();
        EXPECT_FALSE(defaults.objectForKey("userId")) << "the store starts empty";
        ASSERT_TRUE(fs::exists(aside)) << "the damaged one is kept";
        if (before)
            EXPECT_EQ(files.contents(aside), before);
        else
            EXPECT_TRUE(fs::exists(aside / "inside.txt"));

        defaults.setString("skin", "2");
        EXPECT_TRUE(defaults.synchronize());
        endTurn(); // a save on the main thread is written when the turn ends
        EXPECT_EQ(reopen().stringForKey("skin"), "2");
    }
    // A second damage keeps the first one aside too.
    const std::string garbage = "garbage";
    // The copy from the last case is still in place, so the plain ".damaged" name is taken and
    // this one must go to "-2".
    ASSERT_TRUE(files.writeTextAtomically(file, garbage));
    EXPECT_EQ(reopen().stringForKey("skin"), "");
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_EQ(files.contents(fnd::Sandbox::preferences() / "com.example.jobs.plist.damaged-2"),
              fnd::Bytes(garbage.begin(), garbage.end()));
}

TEST_F(UserDefaultsTest, AnIdentifierThatWouldLeavePreferencesIsNotUsedAsAFileName)
{
    // The first two hold path separators and would lead to another folder; the empty one would
    // leave only an extension. All three fall back to the fixed name. Each call resets the store,
    // so the path is worked out anew.
    for (std::string identifier : { "../../escape", "a/b", "" }) {
        setBundleIdentifier(identifier);
        EXPECT_EQ(fnd::UserDefaults::standard().filePath(), fnd::Sandbox::preferences() / "jobclient.plist") << identifier;
    }
}

TEST_F(UserDefaultsTest, ManyThreadsWriteAndSynchronizeSafely)
{
    auto& defaults = fnd::UserDefaults::standard();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 50; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                defaults.setInteger(key, i);
                // Each key belongs to one thread, so a thread must read back its own write
                // whatever the others do.
                EXPECT_EQ(defaults.integerForKey(key), i);
                if (i % 10 == 0)
                    defaults.synchronize();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Each thread last synchronizes at i = 40, so nine of its keys may still be pending; this save
    // covers them.
    ASSERT_TRUE(defaults.synchronize());
    endTurn();
    auto stored = fileContents();
    ASSERT_TRUE(stored);
    // Four threads with 50 keys each. A smaller number would mean that a write from one thread was
    // lost to another.
    EXPECT_EQ(stored->size(), 200u);
    EXPECT_EQ(reopen().integerForKey("k3_49"), 49);
}

TEST_F(UserDefaultsTest, TheSavesOfOneTurnReachTheFileTogetherWhenTheTurnEnds)
{
    auto& defaults = fnd::UserDefaults::standard();
    // The tasks may capture by reference because endTurn runs them before this test returns.
    fnd::RunLoop::main().post([&] {
        for (int i = 0; i < 20; ++i) {
            defaults.setInteger("k" + std::to_string(i), i);
            ASSERT_TRUE(defaults.synchronize());
        }
        EXPECT_FALSE(files.fileExists(defaults.filePath())) << "nothing written inside the turn";
    });
    // The end of one task is not the end of the turn: the file must still be missing when the next
    // queued task runs.
    fnd::RunLoop::main().post([&] { EXPECT_FALSE(files.fileExists(defaults.filePath())) << "a task of the same turn"; });
    endTurn();

    auto stored = fileContents();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 20u);
    EXPECT_EQ(reopen().integerForKey("k19"), 19);
}

TEST_F(UserDefaultsTest, ATurnThatChangedNothingDoesNotRewriteTheFile)
{
    auto& defaults = fnd::UserDefaults::standard();
    fnd::Value education = fnd::Value::array({ { { "school", "华南理工大学" }, { "degree", "本科" } } });
    // The list is copied into the task, so each turn saves the value as it was when the turn was
    // asked for. Both keys are set each time, even when nothing differs.
    auto saveTurn = [&](const fnd::Value& list) {
        fnd::RunLoop::main().post([&defaults, list] {
            defaults.setObject("QoUserEduData", list);
            defaults.setInteger("count", 1);
            defaults.synchronize();
        });
        endTurn();
    };
    saveTurn(education);
    ASSERT_TRUE(files.fileExists(defaults.filePath()));

    // The file is taken away: only a rewrite would bring it back.
    ASSERT_TRUE(files.removeItem(defaults.filePath()));
    // Setting an equal value must not count as a change, even though synchronize is called again.
    saveTurn(education);
    EXPECT_FALSE(files.fileExists(defaults.filePath())) << "the same values saved again";

    // Only one string deep inside the array differs, so the store must compare whole values, not
    // just keys or sizes.
    education[0]["degree"] = "硕士";
    saveTurn(education);
    auto stored = fileContents();
    ASSERT_TRUE(stored) << "a changed value is written";
    EXPECT_EQ((*stored)["QoUserEduData"][0]["degree"], "硕士");
}

// A process killed once the write of the turn in which it saved has landed leaves a whole file
// with the value.
// The child is a fresh run of this test, not a bare fork of a process with threads, which can
// inherit a lock held by another thread and hang.
TEST(UserDefaultsKillTest, AProcessKilledAfterTheTurnOfASaveKeepsTheValue)
{
    constexpr const char* variable = "JOBCLIENT_DEFAULTS_KILL_DIR";
    shareFolderWithTheChild(variable);
    // Each save gets its own turn, and the drain waits until the writer is done, so the kill
    // cannot hit a write in progress. If the drain fails, the child leaves with status 3, which
    // the parent sees as a failure. SIGKILL cannot be caught, so no exit hook gets a chance to
    // store "unsaved".
    EXPECT_EXIT(
        {
            useFolder(std::getenv(variable));
            auto& defaults = fnd::UserDefaults::standard();
            defaults.setString("earlier", "kept");
            defaults.synchronize();
            fnd::RunLoop::main().runUntilIdle();
            defaults.setString("SchemaURLOpen", "{\"param\":\"a\"}");
            defaults.synchronize();
            fnd::RunLoop::main().runUntilIdle();
            if (!fnd::DispatchQueue::drainWorkers(10))
                std::_Exit(3);
            // Unsaved when the process dies: never reaches the file.
            defaults.setString("unsaved", "lost");
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    ::unsetenv(variable);

    auto& files = fnd::FileManager::defaultManager();
    const auto file = fnd::UserDefaults::standard().filePath();
    // The bytes are read from the file directly, so the checks depend on what the child left and
    // not on how a store would repair it.
    auto bytes = files.contents(file);
    ASSERT_TRUE(bytes) << "the file is there";
    auto stored = fnd::readPropertyList(*bytes);
    ASSERT_TRUE(stored) << "the file reads whole";
    // Two keys, one from each saved turn; a third would be the unsaved one.
    EXPECT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->value("earlier", ""), "kept");
    EXPECT_EQ(stored->value("SchemaURLOpen", ""), "{\"param\":\"a\"}");
    EXPECT_EQ(files.contentsOfDirectory(file.parent_path()), std::vector<std::string> { file.filename().string() })
        << "no temporary file is left beside it";
    // The store still points into this test's folder, so it is dropped before another test uses
    // the standard store.
    fnd::UserDefaults::resetStandard();
}

} // namespace
