#include "web/VoiceConverter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// A voice reply's conversion to MP3, for recordings of one minute and of the longest a reply
// can be (601 s), with the growth of the process's peak memory while it runs: the conversion
// streams, so time grows with the length and memory does not.
namespace {

constexpr std::size_t kHeaderBytes = 4096;
constexpr double kRate = 11025;

std::filesystem::path benchDir()
{
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("jobclient-voice-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

void putLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A recorder's WAV of `seconds` of speech-like sound (two tones beating), written once.
std::filesystem::path recording(int seconds)
{
    const auto path = benchDir() / ("voice-" + std::to_string(seconds) + ".wav");
    if (std::filesystem::exists(path))
        return path;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::string header = "RIFF";
    putLittle(header, static_cast<std::uint32_t>(kHeaderBytes - 8 + frames * 4), 4);
    header += "WAVEfmt ";
    for (auto [value, size] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {11025u, 4}, {44100u, 4}, {4u, 2}, {16u, 2}})
        putLittle(header, value, size);
    // The padding chunk puts the first sample at kHeaderBytes, as the recorder does.
    const std::size_t padding = kHeaderBytes - header.size() - 8 - 8;
    header += "JUNK";
    putLittle(header, static_cast<std::uint32_t>(padding), 4);
    header.append(padding, '\0');
    header += "data";
    putLittle(header, static_cast<std::uint32_t>(frames * 4), 4);
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::vector<std::int16_t> block;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / kRate;
        const auto value = static_cast<std::int16_t>(
            std::lround(9000 * std::sin(2 * std::numbers::pi * 220 * t) * std::sin(2 * std::numbers::pi * 3 * t)));
        block.push_back(value);
        block.push_back(value);
        if (block.size() >= 1 << 16 || frame + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
            block.clear();
        }
    }
    return path;
}

long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return 0;
}

void BM_VoiceToMp3(benchmark::State& state)
{
    const auto wav = recording(static_cast<int>(state.range(0))).string();
    const auto mp3 = (benchDir() / "voice.mp3").string();
    double peakGrowth = 0;
    for (auto _ : state) {
        // Resets the peak so that the reading after the run is the run's own.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = statusKilobytes("VmRSS:");
        if (!VoiceConverter::toMp3And(wav, mp3))
            state.SkipWithError("the conversion failed");
        peakGrowth = std::max(peakGrowth, static_cast<double>(statusKilobytes("VmHWM:") - base) / 1024.0);
    }
    state.counters["peak_growth_MB"] = peakGrowth;
    state.counters["mp3_KB"] = static_cast<double>(std::filesystem::file_size(mp3)) / 1024.0;
    state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceToMp3)->Arg(60)->Arg(601)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchDir());
    return 0;
}
