/*
 * Supplies the file path of a voice recording and the settings its recorder is created with.
 */
#include "web/RecordUnity.h"

#include "platform/foundation/Sandbox.h"
#include "platform/media/AudioRecorder.h"

std::string RecordUnity::getPathByFileNameOfType(const std::string& name, const std::string& type)
{
    // The name "/a" with the type "wav" gives the Documents folder followed by "/a.wav".
    return fnd::Sandbox::documents().string() + name + "." + type;
}

fnd::Value RecordUnity::getAudioRecorderSettingDict()
{
    using media::AudioRecorder;
    return {{AudioRecorder::formatIDKey, AudioRecorder::formatLinearPCM},
            {AudioRecorder::sampleRateKey, 11025.0},
            {AudioRecorder::numberOfChannelsKey, 2},
            {AudioRecorder::linearPCMBitDepthKey, 16},
            {AudioRecorder::encoderAudioQualityKey, 0}};
}
