/*
 * Holds the audio session's state behind one mutex, which every method except sharedInstance takes
 * for its whole body. Each of the three setters logs the request first, then either returns an
 * Error while refuses_ is set or stores the new value. The request logs can therefore hold entries
 * that never took effect, while the getters report only accepted state.
 */
#include "platform/media/AudioSession.h"

namespace media {

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

// The push comes before the refusal test, so a refused category still shows up in
// categoryRequests() while category_ keeps its old value. setActive and overrideOutputAudioPort
// follow the same order.
std::optional<AudioSession::Error> AudioSession::setCategory(Category category)
{
    std::lock_guard lock(mutex_);
    categoryRequests_.push_back(category);
    if (refuses_)
        return Error{"the audio session refused the category"};
    category_ = category;
    return std::nullopt;
}

std::optional<AudioSession::Error> AudioSession::setActive(bool active)
{
    std::lock_guard lock(mutex_);
    activationRequests_.push_back(active);
    if (refuses_)
        return Error{"the audio session refused to change its activation"};
    active_ = active;
    return std::nullopt;
}

std::optional<AudioSession::Error> AudioSession::overrideOutputAudioPort(PortOverride port)
{
    std::lock_guard lock(mutex_);
    overrideRequests_.push_back(port);
    if (refuses_)
        return Error{"the audio session refused the output override"};
    override_ = port;
    return std::nullopt;
}

AudioSession::PortOverride AudioSession::outputOverride() const
{
    std::lock_guard lock(mutex_);
    return override_;
}

AudioSession::Category AudioSession::category() const
{
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

void AudioSession::setRefusesChanges(bool refuses)
{
    std::lock_guard lock(mutex_);
    refuses_ = refuses;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding
// requests.
std::vector<AudioSession::Category> AudioSession::categoryRequests() const
{
    std::lock_guard lock(mutex_);
    return categoryRequests_;
}

std::vector<bool> AudioSession::activationRequests() const
{
    std::lock_guard lock(mutex_);
    return activationRequests_;
}

std::vector<AudioSession::PortOverride> AudioSession::overrideRequests() const
{
    std::lock_guard lock(mutex_);
    return overrideRequests_;
}

// Clears state and logs under one lock, so no other thread sees a half-reset session.
void AudioSession::reset()
{
    std::lock_guard lock(mutex_);
    category_ = Category::SoloAmbient;
    active_ = false;
    override_ = PortOverride::None;
    refuses_ = false;
    categoryRequests_.clear();
    activationRequests_.clear();
    overrideRequests_.clear();
}

} // namespace media
