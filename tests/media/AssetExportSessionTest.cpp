/*
 * Exports small media files in a directory made for the test, then checks the final status and the
 * bytes written. The fixture's write() makes a source, exportAndWait() turns the completion
 * callback into a blocking call, and contents() reads the output back. Sessions get their output
 * URL before the export starts. The failure and cancel switches are static and act on the next
 * export, so a case that sets one has to run an export to use it up.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetExportSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

class AssetExportSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("export-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path write(const std::string& name, const std::string& content)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    }

    // Runs the export and waits for its completion.
    static media::AssetExportSession::Status exportAndWait(media::AssetExportSession& session)
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        session.exportAsynchronously([&] {
            std::lock_guard lock(mutex);
            done = true;
            // Notifying while the mutex is held keeps the waiter from returning, and so from
            // destroying these locals, before notify_all() is through.
            ended.notify_all();
        });
        std::unique_lock lock(mutex);
        // The predicate also covers an export that ended before the wait began: done is then
        // already true and no notification is needed.
        EXPECT_TRUE(ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
        return session.status();
    }

    static std::string contents(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir;
};

TEST_F(AssetExportSessionTest, WritesTheMovieAgainAcrossChunks)
{
    // Larger than one chunk, not a multiple of it.
    std::string movie(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime, so it doesn't line up with blocks of a power
    // of two, and a swapped or repeated block would show in the comparison. Byte 9, for example,
    // is 279 % 251 = 28.
    for (std::size_t i = 0; i < movie.size(); ++i)
        movie[i] = static_cast<char>(i * 31 % 251);
    auto session = media::AssetExportSession::create(write("in.mov", movie), media::AssetExportSession::presetMediumQuality);
    session->setOutputURL(dir / "out.mp4");
    session->setOutputFileType(media::AssetExportSession::fileTypeMPEG4);
    EXPECT_EQ(exportAndWait(*session), media::AssetExportSession::Status::Completed);
    EXPECT_EQ(contents(dir / "out.mp4"), movie);
    EXPECT_EQ(session->error(), std::nullopt);
}

TEST_F(AssetExportSessionTest, FailuresAndCancellationsLeaveNoOutput)
{
    using Status = media::AssetExportSession::Status;
    const auto source = write("in.mov", "MOVIE");
    const struct {
        const char* name;
        std::function<void(media::AssetExportSession&)> arrange;
        Status expected;
    } cases[] = {
        {"failed by the input face", [](auto&) { media::AssetExportSession::failNextExport(); }, Status::Failed},
        {"cancelled by the input face", [](auto&) { media::AssetExportSession::cancelNextExport(); }, Status::Cancelled},
        {"cancelled before it ran", [](auto& session) { session.cancelExport(); }, Status::Cancelled},
        {"no source", [this](auto& session) { std::filesystem::remove(dir / "in.mov"); (void)session; }, Status::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case because the "no source" case deletes it. The output needs no
        // such care: a case that left one behind would already fail the check at the end of the
        // loop.
        write("in.mov", "MOVIE");
        auto session = media::AssetExportSession::create(source, media::AssetExportSession::presetMediumQuality);
        session->setOutputURL(dir / "out.mp4");
        c.arrange(*session);
        EXPECT_EQ(exportAndWait(*session), c.expected);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
    }
    // The face applies once: the next export runs.
    write("in.mov", "MOVIE");
    auto session = media::AssetExportSession::create(source, media::AssetExportSession::presetMediumQuality);
    session->setOutputURL(dir / "out.mp4");
    EXPECT_EQ(exportAndWait(*session), Status::Completed);

    // An output that exists is not overwritten.
    auto again = media::AssetExportSession::create(source, media::AssetExportSession::presetMediumQuality);
    again->setOutputURL(dir / "out.mp4");
    EXPECT_EQ(exportAndWait(*again), Status::Failed);
    EXPECT_EQ(contents(dir / "out.mp4"), "MOVIE");
}

} // namespace
