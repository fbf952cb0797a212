#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kKeys = 200;

// A sandbox of its own for the whole run, removed at exit after the store's last write.
struct BenchSandbox {
    BenchSandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jobclient-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root = pattern;
        fnd::Sandbox::setRoot(root / "sandbox");
        fnd::Bundle::setMainPath(root / "package");
    }
    ~BenchSandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// A store shaped like a signed-in user's: the user record, resume section lists, the city
// record, flags and texts.
fnd::UserDefaults& filledStore()
{
    static BenchSandbox sandbox;
    fnd::UserDefaults::resetStandard();
    auto& defaults = fnd::UserDefaults::standard();
    fnd::Value user = { { "userId", "10023871" }, { "userName", "张三" },   { "mobile", "13800000000" },
                        { "skin", "2" },          { "vip", "1" },           { "email", "someone@example.com" },
                        { "school", "北京大学" }, { "major", "计算机科学与技术" } };
    fnd::Value education = fnd::Value::array();
    for (int i = 0; i < 5; ++i)
        education.push_back({ { "eduId", std::to_string(i) }, { "schoolName", "北京大学" }, { "startDate", "2011-09-01" },
                              { "endDate", "2015-06-30" }, { "degree", "本科" } });
    for (int i = 0; i < kKeys; ++i) {
        std::string key = "key" + std::to_string(i);
        switch (i % 5) {
        case 0: defaults.setString(key, "值 value " + std::to_string(i)); break;
        case 1: defaults.setInteger(key, i * 1000); break;
        case 2: defaults.setBool(key, i % 2 == 0); break;
        case 3: defaults.setObject(key, user); break;
        case 4: defaults.setObject(key, education); break;
        }
    }
    defaults.synchronize();
    fnd::RunLoop::main().runUntilIdle();
    return defaults;
}

void BM_UserDefaultsStringForKey(benchmark::State& state)
{
    auto& defaults = filledStore();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(defaults.stringForKey("key" + std::to_string((i * 5) % kKeys)));
        ++i;
    }
}
BENCHMARK(BM_UserDefaultsStringForKey);

void BM_UserDefaultsDictionaryForKey(benchmark::State& state)
{
    auto& defaults = filledStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.dictionaryForKey("key103"));
}
BENCHMARK(BM_UserDefaultsDictionaryForKey);

void BM_UserDefaultsSetString(benchmark::State& state)
{
    auto& defaults = filledStore();
    int i = 0;
    for (auto _ : state)
        defaults.setString("key" + std::to_string((i++ * 5) % kKeys), "新的值");
}
BENCHMARK(BM_UserDefaultsSetString);

// One write as the client's setters do it: set, then write the whole store to disk, in a
// run-loop turn of its own.
void BM_UserDefaultsSetAndSynchronize(benchmark::State& state)
{
    auto& defaults = filledStore();
    int i = 0;
    for (auto _ : state) {
        defaults.setInteger("key1", i++);
        benchmark::DoNotOptimize(defaults.synchronize());
        fnd::RunLoop::main().runUntilIdle();
        fnd::DispatchQueue::drainWorkers(10);
    }
}
BENCHMARK(BM_UserDefaultsSetAndSynchronize)->Unit(benchmark::kMicrosecond);

// A run-loop turn of the main thread that saves 20 settings, each through the client's setter
// shape (set, synchronize), as a screen's load does.
void BM_UserDefaultsTurnWith20Saves(benchmark::State& state)
{
    auto& defaults = filledStore();
    int i = 0;
    for (auto _ : state) {
        for (int save = 0; save < 20; ++save) {
            defaults.setInteger("key" + std::to_string(save * 5 + 1), i++);
            defaults.synchronize();
        }
        fnd::RunLoop::main().runUntilIdle();
        fnd::DispatchQueue::drainWorkers(10);
    }
}
BENCHMARK(BM_UserDefaultsTurnWith20Saves)->Unit(benchmark::kMicrosecond);

// The same 20 saves off the main thread, where each synchronize writes at once: what the turn
// cost when every save was written on its own.
void BM_UserDefaultsTwentySavesEachWritten(benchmark::State& state)
{
    auto& defaults = filledStore();
    int i = 0;
    for (auto _ : state) {
        std::thread([&] {
            for (int save = 0; save < 20; ++save) {
                defaults.setInteger("key" + std::to_string(save * 5 + 1), i++);
                defaults.synchronize();
            }
        }).join();
    }
}
BENCHMARK(BM_UserDefaultsTwentySavesEachWritten)->Unit(benchmark::kMicrosecond);

// The anchor of the turn: the same store encoded by libplist and written once, atomically.
void BM_RawStoreWriteOnce(benchmark::State& state)
{
    auto& defaults = filledStore();
    const auto file = defaults.filePath();
    const fnd::Value values = defaults.dictionaryRepresentation();
    auto& files = fnd::FileManager::defaultManager();
    for (auto _ : state)
        benchmark::DoNotOptimize(files.writeAtomically(file, fnd::writeBinaryPropertyListThroughLibplist(values)));
}
BENCHMARK(BM_RawStoreWriteOnce)->Unit(benchmark::kMicrosecond);

// A turn that saves one setting in a store of 10,000 keys. Argument 0: the main thread's part
// (the turn's values taken; the writer's encoding and write waited for outside the timing).
// Argument 1: the whole of it, the write included, which the main thread paid before the
// encoding moved to the writer.
void BM_UserDefaultsTurnAt10000Keys(benchmark::State& state)
{
    filledStore();
    auto& defaults = fnd::UserDefaults::standard();
    for (int key = 0; key < 10000; ++key)
        defaults.setString("many" + std::to_string(key), "值 value " + std::to_string(key));
    defaults.synchronize();
    fnd::RunLoop::main().runUntilIdle();
    fnd::DispatchQueue::drainWorkers(30);
    const bool whole = state.range(0) == 1;
    int i = 0;
    for (auto _ : state) {
        defaults.setInteger("key1", i++);
        defaults.synchronize();
        fnd::RunLoop::main().runUntilIdle();
        if (!whole)
            state.PauseTiming();
        fnd::DispatchQueue::drainWorkers(30);
        if (!whole)
            state.ResumeTiming();
    }
}
BENCHMARK(BM_UserDefaultsTurnAt10000Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first read after start-up: the whole file is read and parsed.
void BM_UserDefaultsLoad(benchmark::State& state)
{
    filledStore();
    for (auto _ : state) {
        fnd::UserDefaults::resetStandard();
        benchmark::DoNotOptimize(fnd::UserDefaults::standard().boolForKey("key2"));
    }
}
BENCHMARK(BM_UserDefaultsLoad)->Unit(benchmark::kMicrosecond);

} // namespace
