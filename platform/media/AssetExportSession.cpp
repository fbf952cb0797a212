/*
 * Runs one file copy per session on a global queue and reports how it ended. Starting moves the
 * status from Unknown to Exporting, the worker copies chunk by chunk, and every way out of the
 * worker goes through finish, which stores the outcome before calling the completion. A mutex
 * guards the output settings, status, error and completion; the cancel flag and the forced outcome
 * are atomics.
 */
#include "platform/media/AssetExportSession.h"

#include "platform/foundation/DispatchQueue.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace media {

namespace {
enum class NextExport { Normal, Fails, Cancelled };
std::atomic<NextExport> nextExportOutcome = NextExport::Normal;
constexpr std::size_t kExportChunkBytes = 1 << 20;
} // namespace

std::shared_ptr<AssetExportSession> AssetExportSession::create(std::filesystem::path source, std::string preset)
{
    return std::make_shared<AssetExportSession>(std::move(source), std::move(preset));
}

AssetExportSession::AssetExportSession(std::filesystem::path source, std::string preset)
    : source_(std::move(source))
    , preset_(std::move(preset))
{
}

std::filesystem::path AssetExportSession::outputURL() const
{
    std::lock_guard lock(mutex_);
    return output_;
}

void AssetExportSession::setOutputURL(std::filesystem::path file)
{
    std::lock_guard lock(mutex_);
    output_ = std::move(file);
}

std::string AssetExportSession::outputFileType() const
{
    std::lock_guard lock(mutex_);
    return outputType_;
}

void AssetExportSession::setOutputFileType(std::string type)
{
    std::lock_guard lock(mutex_);
    outputType_ = std::move(type);
}

AssetExportSession::Status AssetExportSession::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<std::string> AssetExportSession::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void AssetExportSession::failNextExport() { nextExportOutcome = NextExport::Fails; }
void AssetExportSession::cancelNextExport() { nextExportOutcome = NextExport::Cancelled; }

void AssetExportSession::cancelExport() { cancelled_ = true; }

void AssetExportSession::exportAsynchronously(std::function<void()> completion)
{
    {
        std::lock_guard lock(mutex_);
        // A session that has left Unknown never starts again, and the completion passed to such a
        // call is dropped uncalled.
        if (status_ != Status::Unknown)
            return;
        status_ = Status::Exporting;
        completion_ = std::move(completion);
    }
    // The captured shared pointer keeps the session alive until the worker is done, so the session
    // must be owned by a shared_ptr.
    fnd::DispatchQueue::global().async([self = shared_from_this()] { self->run(); });
}

void AssetExportSession::run()
{
    // The exchange takes the forced outcome and resets it in one step, so just one export consumes
    // it. This comes before the output is touched.
    switch (nextExportOutcome.exchange(NextExport::Normal)) {
    case NextExport::Fails:
        return finish(Status::Failed, "the export failed");
    case NextExport::Cancelled:
        return finish(Status::Cancelled, std::nullopt);
    case NextExport::Normal:
        break;
    }
    // A copy is taken here, so a later setOutputURL does not redirect a running export.
    const auto output = outputURL();
    std::error_code code;
    if (output.empty() || std::filesystem::exists(output, code))
        return finish(Status::Failed, "the output file exists or is not set");
    std::ifstream in(source_, std::ios::binary);
    if (!in)
        return finish(Status::Failed, "the movie cannot be read");
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out)
        return finish(Status::Failed, "the output file cannot be written");
    std::vector<char> chunk(kExportChunkBytes);
    while (in) {
        // Tested before each read, so at most one more chunk is copied after a cancel. The file is
        // closed before it is removed.
        if (cancelled_) {
            out.close();
            std::filesystem::remove(output, code);
            return finish(Status::Cancelled, std::nullopt);
        }
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read is usually short: it sets the fail bit, which ends the loop, but gcount
        // still tells how many bytes to write. A source of 2.5 chunks is written as 1, 1 and 0.5.
        out.write(chunk.data(), in.gcount());
    }
    out.close();
    // Closing first flushes, so a late write error shows in the stream. The input is tested with
    // bad, since fail is normal at the end of a file.
    if (in.bad() || !out) {
        std::filesystem::remove(output, code);
        return finish(Status::Failed, "the movie could not be copied");
    }
    finish(Status::Completed, std::nullopt);
}

void AssetExportSession::finish(Status status, std::optional<std::string> error)
{
    std::function<void()> completion;
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        error_ = std::move(error);
        // Moved out under the lock but called after it is released, so the completion can call
        // status or error without deadlocking.
        completion = std::move(completion_);
    }
    if (completion)
        completion();
}

} // namespace media
