#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace media {

// Writes a movie again in another quality and container. There is no encoder here: an
// export copies the source's bytes to the output file, in chunks on a worker, which keeps
// the cost of a real export (a pass over the whole file, never all of it in memory) and its
// outcomes. Tests make the next export fail or be cancelled through the input face.
// Safe from any thread; the completion runs on the worker.
class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    enum class Status { Unknown, Exporting, Completed, Failed, Cancelled };

    static constexpr const char* presetMediumQuality = "MediumQuality";
    static constexpr const char* fileTypeMPEG4 = "public.mpeg-4";
    static constexpr const char* fileTypeQuickTimeMovie = "com.apple.quicktime-movie";

    static std::shared_ptr<AssetExportSession> create(std::filesystem::path source, std::string preset);
    AssetExportSession(std::filesystem::path source, std::string preset);

    const std::filesystem::path& source() const { return source_; }
    const std::string& presetName() const { return preset_; }
    std::filesystem::path outputURL() const;
    void setOutputURL(std::filesystem::path file);
    std::string outputFileType() const;
    void setOutputFileType(std::string type);

    // Starts the export once; the completion runs on a worker when it has ended, whatever
    // the outcome. An output file that exists already fails the export, as the platform's does.
    void exportAsynchronously(std::function<void()> completion);
    // The export stops at its next chunk and ends Cancelled; a partial output is removed.
    void cancelExport();
    Status status() const;
    // Why the export failed.
    std::optional<std::string> error() const;

    // Input face: the next export to start fails, or is cancelled, without writing anything.
    static void failNextExport();
    static void cancelNextExport();

private:
    void run();
    void finish(Status status, std::optional<std::string> error);

    const std::filesystem::path source_;
    const std::string preset_;
    mutable std::mutex mutex_;
    std::filesystem::path output_;
    std::string outputType_;
    Status status_ = Status::Unknown;
    std::optional<std::string> error_;
    std::function<void()> completion_;
    std::atomic<bool> cancelled_ = false;
};

} // namespace media
