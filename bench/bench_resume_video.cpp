/*
 * Measures how fast a large movie is exported and uploaded, and how far the process's memory peak
 * rises meanwhile. The movie is generated once, on first use, in a directory of this process, and
 * the four benchmarks share it. The upload and its baseline talk to a small socket server on its
 * own thread, which discards what it reads. Memory figures come from the Linux proc files: the
 * peak is reset at the start of an iteration and read at its end. The main function removes the
 * directory after the last benchmark.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/media/AssetExportSession.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The resume video's way out: the export of a 200 MB movie and its multipart upload over
// loopback, each beside the plain file copy or socket transfer underneath, with the growth of
// the process's peak memory while it runs (the movie must never be held whole).
namespace {

// 209,715,200 bytes, a whole multiple of the blocks used below, so neither writing nor sending
// ends with a partial block.
constexpr std::uintmax_t kMovieBytes = 200ull * 1024 * 1024;

std::filesystem::path benchDir()
{
    // Created on the first call and remembered. The process id in the name keeps two runs at the
    // same time apart.
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("jobclient-video-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

std::filesystem::path movie()
{
    // The benchmarks call this before their loops, so writing the file is not timed. The stream is
    // closed as the lambda ends, so the data is flushed before a reader opens the file.
    static const std::filesystem::path file = [] {
        auto path = benchDir() / "movie.mov";
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20);
        // Gives values from 0 to 252 in a run that repeats after 253 bytes: index 1 gives 131 and
        // index 2 gives 262 − 253 = 9. The block is then written 200 times.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131 % 253);
        for (std::uintmax_t written = 0; written < kMovieBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return path;
    }();
    return file;
}

// Kilobytes of a "/proc/self/status" line.
long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches the key only at the start of a line. The number parser skips the blanks after
        // the key and stops before the unit, so "VmRSS:   51200 kB" gives 51200. A missing key
        // gives 0.
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    }
    return 0;
}

// Resets the peak so that the next reading is the peak of what follows.
long startPeakWatch()
{
    // The temporary stream is closed at the end of this statement, so the reset has reached the
    // kernel before the current size is read as the base.
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKilobytes("VmRSS:");
}

double peakGrowthMegabytes(long baseKilobytes)
{
    // The figures cover the whole process, so in the upload they include the server thread's
    // buffers. A growth of 51200 kB is reported as 50.
    return static_cast<double>(statusKilobytes("VmHWM:") - baseKilobytes) / 1024.0;
}

// A service that reads each request whole, keeps none of it and answers success.
class SinkService {
public:
    SinkService()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one, and getsockname below reads it back
        // for the address that url() gives out.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port are set, because the thread uses the listener
        // at once.
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes a blocked accept, which then fails and ends the thread's
    // loop. Without that the join would wait forever.
    ~SinkService()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serve()
    {
        // Connections are served one after another; others wait in the listen queue until the
        // current one has been drained and closed.
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            drain(connection);
            ::close(connection);
        }
    }
    static void drain(int connection)
    {
        std::string head;
        std::vector<char> buffer(1 << 16);
        std::size_t headEnd = std::string::npos;
        // A header can arrive in several pieces, so they are collected until the blank line is
        // found. The last piece may already hold the start of the body.
        while (headEnd == std::string::npos) {
            const auto got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            head.append(buffer.data(), static_cast<std::size_t>(got));
            headEnd = head.find("\r\n\r\n");
        }
        const auto lengthAt = head.find("Content-Length: ");
        // The 16 is the length of the searched text, and the number parser stops at the line end.
        // Without that header the length is 0 and the reply goes out at once.
        const std::uintmax_t length = lengthAt == std::string::npos ? 0 : std::stoull(head.substr(lengthAt + 16));
        // A client that sends this header holds back its body until it is told to go on, so
        // without the interim reply it would stall first. The size leaves out the string's
        // terminating zero.
        if (head.find("Expect: 100-continue") != std::string::npos) {
            const char goOn[] = "HTTP/1.1 100 Continue\r\n\r\n";
            ::send(connection, goOn, sizeof goOn - 1, MSG_NOSIGNAL);
        }
        // Body bytes that came along with the header count as received: 65,536 bytes with the
        // blank line at 200 leave 65,332. Without this the loop would wait for bytes that never
        // come.
        std::uintmax_t received = head.size() - (headEnd + 4);
        while (received < length) {
            const auto got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            received += static_cast<std::uintmax_t>(got);
        }
        const std::string body = R"({"mobileRespHeader":{"respCode":2000,"respDesc":"success"}})";
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

void BM_ExportMovie(benchmark::State& state)
{
    const auto source = movie();
    const auto output = benchDir() / "vedio.mp4";
    double peak = 0;
    for (auto _ : state) {
        std::filesystem::remove(output);
        const long base = startPeakWatch();
        auto session = media::AssetExportSession::create(source, media::AssetExportSession::presetMediumQuality);
        session->setOutputURL(output);
        session->setOutputFileType(media::AssetExportSession::fileTypeMPEG4);
        // The completion may run on another thread, so the flag is guarded by the mutex. Notifying
        // while the lock is held keeps the waiter from returning and destroying these locals
        // before the callback has finished with them.
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        session->exportAsynchronously([&] {
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        });
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping, so an export that ended earlier is not missed.
        ended.wait(lock, [&] { return done; });
        // The peak is reset in each iteration, so the largest growth of them all is kept.
        peak = std::max(peak, peakGrowthMegabytes(base));
        if (session->status() != media::AssetExportSession::Status::Completed)
            state.SkipWithError("the export failed");
    }
    state.counters["peak_growth_MB"] = peak;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}
// The export works away from this thread, so its cost shows in real time and not in this thread's
// CPU time.
BENCHMARK(BM_ExportMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of the export: the file system's own copy.
void BM_CopyMovie(benchmark::State& state)
{
    const auto source = movie();
    const auto output = benchDir() / "copy.mp4";
    for (auto _ : state) {
        // The copy below refuses to overwrite and throws if the target exists, so the previous one
        // has to go first.
        std::filesystem::remove(output);
        std::filesystem::copy_file(source, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}
BENCHMARK(BM_CopyMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadMovie(benchmark::State& state)
{
    const auto source = movie();
    SinkService sink;
    double peak = 0;
    for (auto _ : state) {
        const long base = startPeakWatch();
        auto client = net::HttpClient::create(sink.url());
        client->setRequestSerializer(net::RequestSerializer::plain());
        client->requestSerializer().setTimeoutInterval(5000);
        // Either callback ends the wait, but only the success one sets the second flag, so both an
        // error and a timeout of 600 seconds are reported as a failed upload.
        bool ended = false;
        bool succeeded = false;
        client->post(
            "", fnd::Value{{"json", "{}"}},
            [&](net::FormData& form) {
                form.addField("json", "{}");
                // The movie is handed over by its path, so this code never loads it.
                form.addFile("file", source, "video.mp4", "video/mp4");
            },
            [&](const fnd::Value&) { ended = succeeded = true; }, [&](const net::Error&) { ended = true; });
        fnd::RunLoop::main().runUntil([&] { return ended; }, 600);
        peak = std::max(peak, peakGrowthMegabytes(base));
        if (!succeeded)
            state.SkipWithError("the upload failed");
    }
    state.counters["peak_growth_MB"] = peak;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}
BENCHMARK(BM_UploadMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of the upload: the movie written to the same kind of socket as it is.
void BM_SendMovieOverSocket(benchmark::State& state)
{
    const auto source = movie();
    SinkService sink;
    const int port = std::stoi(sink.url().substr(sink.url().rfind(':') + 1));
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const std::string head = "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(kMovieBytes) + "\r\n\r\n";
        ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
        std::ifstream in(source, std::ios::binary);
        // A short last read fails but still reports its bytes, which the second condition lets
        // through. Here the movie is exactly 3,200 blocks, so the final read gives nothing and
        // ends the loop.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            ::send(connection, block.data(), static_cast<std::size_t>(in.gcount()), MSG_NOSIGNAL);
        // The server replies only after it has read the full length, so waiting here makes the
        // timing cover the delivery and not just the handing over to the socket.
        std::vector<char> reply(512);
        ::recv(connection, reply.data(), reply.size(), 0);
        ::close(connection);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}
BENCHMARK(BM_SendMovieOverSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code the removal does not throw, so a cleanup that fails leaves the exit
    // status at 0.
    std::error_code error;
    std::filesystem::remove_all(benchDir(), error);
    return 0;
}
