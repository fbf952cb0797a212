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
    // Where output goes against the category's own route: None keeps that route.
    enum class PortOverride { None, Speaker };

    struct Error {
        std::string message;
    };

    static AudioSession& sharedInstance();

    // Nothing on success; the category stays as it was on failure.
    std::optional<Error> setCategory(Category category);
    std::optional<Error> setActive(bool active);
    Category category() const;
    bool isActive() const;
    std::optional<Error> overrideOutputAudioPort(PortOverride port);
    PortOverride outputOverride() const;

    // Input face and record.
    void setRefusesChanges(bool refuses);
    std::vector<Category> categoryRequests() const;
    std::vector<bool> activationRequests() const;
    std::vector<PortOverride> overrideRequests() const;
    // SoloAmbient, inactive, no override, accepting changes, nothing recorded.
    void reset();

private:
    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
    PortOverride override_ = PortOverride::None;
    bool refuses_ = false;
    std::vector<Category> categoryRequests_;
    std::vector<bool> activationRequests_;
    std::vector<PortOverride> overrideRequests_;
};

} // namespace media
