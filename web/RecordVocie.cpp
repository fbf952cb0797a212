#include "web/RecordVocie.h"

#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "web/RecordUnity.h"

#include <utility>

RecordVocie::~RecordVocie()
{
    stopRecrod();
}

void RecordVocie::beginRecord()
{
    stopRecrod();
    recorder_ = media::AudioRecorder::create(recordFilePath_, RecordUnity::getAudioRecorderSettingDict());
    if (!recorder_)
        return;
    recorder_->setMeteringEnabled(true);
    if (!recorder_->prepareToRecord())
        return;
    // Errors of the session are not the recording's: it goes on without them.
    auto& session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::Category::PlayAndRecord);
    session.setActive(true);
    session.overrideOutputAudioPort(media::AudioSession::PortOverride::Speaker);
    sessionTaken_ = true;
    recorder_->record();
}

void RecordVocie::stopRecrod()
{
    if (recorder_)
        recorder_->stop();
    if (!std::exchange(sessionTaken_, false))
        return;
    // Other sound of the client (the web pages' media) expects playback after a recording.
    auto& session = media::AudioSession::sharedInstance();
    session.overrideOutputAudioPort(media::AudioSession::PortOverride::None);
    session.setCategory(media::AudioSession::Category::Playback);
}
