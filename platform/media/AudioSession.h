#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace media {

// The application's audio session: how its sound mixes with others' and whether it is active.
// Records every change asked of it; tests may make it refuse changes, as a busy device can.
// Safe from any thread.
class AudioSession {
public:
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };

    struct Error {
        std::string message;
    };

    static AudioSession& sharedInstance();

    // Nothing on success; the category stays as it was on failure.
    std::optional<Error> setCategory(Category category);
    std::optional<Error> setActive(bool active);
    Category category() const;
    bool isActive() const;

    // Input face and record.
    void setRefusesChanges(bool refuses);
    std::vector<Category> categoryRequests() const;
    std::vector<bool> activationRequests() const;
    // SoloAmbient, inactive, accepting changes, nothing recorded.
    void reset();

private:
    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
    bool refuses_ = false;
    std::vector<Category> categoryRequests_;
    std::vector<bool> activationRequests_;
};

} // namespace media
