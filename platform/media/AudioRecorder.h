#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace media {

// The microphone recorder: records linear PCM into a WAV file whose header is padded to
// kHeaderBytes, so that the samples start there. The microphone is played by the sample source
// (an input face shared by every recorder): as the clock moves between record() and stop(), the
// recorder takes that many frames of the source. Every recorder made is recorded. Main thread only.
class AudioRecorder {
public:
    // Keys and values of the settings dictionary.
    static constexpr const char* formatIDKey = "AudioFormatID";
    static constexpr const char* sampleRateKey = "SampleRate";
    static constexpr const char* numberOfChannelsKey = "NumberOfChannels";
    static constexpr const char* linearPCMBitDepthKey = "LinearPCMBitDepth";
    static constexpr const char* encoderAudioQualityKey = "EncoderAudioQuality";
    static constexpr const char* formatLinearPCM = "lpcm";
    static constexpr std::size_t kHeaderBytes = 4096;

    // Fills `interleaved` (whole frames of every channel) with the frames from `firstFrame` on.
    using SampleSource = std::function<void(std::uint64_t firstFrame, int channels, std::span<std::int16_t> interleaved)>;

    // What the client asked of one recorder.
    struct Record {
        std::filesystem::path path;
        fnd::Value settings;
        bool meteringEnabled = false;
        bool prepared = false;
        bool recorded = false;
        bool stopped = false;
        std::uint64_t frames = 0;
    };

    // Nothing when the settings ask for anything but 16-bit linear PCM of 1 or 2 channels.
    static std::shared_ptr<AudioRecorder> create(std::filesystem::path path, const fnd::Value& settings);

    bool isMeteringEnabled() const { return metering_; }
    void setMeteringEnabled(bool enabled);
    // Creates (or empties) the file and writes the header; false when it cannot be written.
    bool prepareToRecord();
    // Prepares when not yet prepared, then takes the microphone from now on.
    bool record();
    // Writes what was recorded and completes the header; the file is whole afterwards.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded so far.
    double currentTime() const;
    // Metering, from the source's frames around the current time; decibels from -160 to 0.
    void updateMeters();
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

    // Input face. Silence until a source is set; nullptr restores silence.
    static void setSampleSource(SampleSource source);
    // A sine of `hertz` at half the full scale, on every channel.
    static SampleSource tone(double hertz, double sampleRate);
    static std::vector<Record> records();
    // Silence and nothing recorded (between tests).
    static void reset();

    AudioRecorder(std::filesystem::path path, fnd::Value settings, double sampleRate, int channels);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

private:
    std::uint64_t framesUntilNow() const;
    bool writeHeader(std::uint64_t frames);
    void update(const std::function<void(Record&)>& change) const;

    std::filesystem::path path_;
    fnd::Value settings_;
    double sampleRate_;
    int channels_;
    std::size_t index_ = 0; // of this recorder in records()
    bool metering_ = false;
    bool prepared_ = false;
    bool recording_ = false;
    double startedAt_ = 0;
    std::vector<float> average_;
    std::vector<float> peak_;
};

} // namespace media
