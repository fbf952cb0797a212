#pragma once

#include <memory>
#include <string>

namespace media {
class AudioRecorder;
}

// One voice recording into a file, with the audio session set for recording from start to stop.
// Main thread only.
class RecordVocie {
public:
    static std::shared_ptr<RecordVocie> create() { return std::make_shared<RecordVocie>(); }
    ~RecordVocie();

    const std::string& recordFilePath() const { return recordFilePath_; }
    void setFilePath(const std::string& path) { recordFilePath_ = path; }
    const std::shared_ptr<media::AudioRecorder>& recorder() const { return recorder_; }

    // Records into recordFilePath, replacing the file; the session plays and records, out of
    // the loudspeaker. A recorder that cannot start leaves the session as it was.
    void beginRecord();
    // The file is complete afterwards, and the session is back to playback without the
    // loudspeaker override. Nothing when no recording runs.
    void stopRecrod();

private:
    std::string recordFilePath_;
    std::shared_ptr<media::AudioRecorder> recorder_;
    bool sessionTaken_ = false;
};
