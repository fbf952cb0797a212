/*
 * Records from a made-up sample source under a virtual clock and checks the WAV file, the meters
 * and the log of recordings. Advancing the clock decides how many frames a recording holds, so
 * lengths are exact and no real time passes. The sample source and the records are static state
 * shared by all recorders, which is why the fixture resets them around each test. The file is read
 * back after stop().
 */
#include "platform/foundation/Clock.h"
#include "platform/media/AudioRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using media::AudioRecorder;

// A frame takes 4 bytes, 2 channels of 16 bits, and a second takes 11025 frames or 44100 bytes.
// The expected sizes in the tests rest on these numbers.
fnd::Value stereoSettings()
{
    return {{AudioRecorder::formatIDKey, AudioRecorder::formatLinearPCM},
            {AudioRecorder::sampleRateKey, 11025.0},
            {AudioRecorder::numberOfChannelsKey, 2},
            {AudioRecorder::linearPCMBitDepthKey, 16},
            {AudioRecorder::encoderAudioQualityKey, 0}};
}

// Reads four bytes with the lowest first by starting at the last one: 11 2B 00 00 in hex gives
// 0x2B11 = 11025. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into
// the higher bits. Nothing is bounds checked, so callers assert the file's size first.
std::uint32_t little32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

class AudioRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<fnd::VirtualClock>();
        fnd::Clock::install(clock);
        AudioRecorder::reset();
        path = std::filesystem::temp_directory_path() / ("recorder-" + std::to_string(::getpid()) + ".wav");
    }

    void TearDown() override
    {
        // The recorder's state is reset while the virtual clock is still installed, the reverse of
        // the order in SetUp().
        AudioRecorder::reset();
        fnd::Clock::install(nullptr);
        std::filesystem::remove(path);
    }

    std::string fileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::shared_ptr<fnd::VirtualClock> clock;
    std::filesystem::path path;
};

TEST_F(AudioRecorderTest, WritesTheSourcesFramesBehindAPaddedHeaderForTheTimeRecorded)
{
    // Each frame carries its own index on the left and its negation on the right.
    AudioRecorder::setSampleSource([](std::uint64_t first, int channels, std::span<std::int16_t> out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The samples are interleaved, so i / channels is the frame within this block and
            // first makes it absolute. With first = 100 and i = 5 the frame is 102, and the odd
            // index makes it the right channel, -102. The highest index used, 22049, still fits in
            // 16 bits.
            const auto frame = static_cast<std::int16_t>(first + i / static_cast<std::size_t>(channels));
            out[i] = i % 2 ? static_cast<std::int16_t>(-frame) : frame;
        }
    });
    auto recorder = AudioRecorder::create(path, stereoSettings());
    ASSERT_TRUE(recorder);
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->prepareToRecord());
    ASSERT_TRUE(recorder->record());
    clock->advance(2.0);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());

    const std::string bytes = fileBytes();
    // 2.0 s at 11025 frames a second.
    const std::size_t frames = 22050;
    ASSERT_EQ(bytes.size(), AudioRecorder::kHeaderBytes + frames * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length.
    EXPECT_EQ(little32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little32(bytes, 24), 11025u);
    // The 12 byte RIFF header and the 24 byte format chunk end at 36, where a filler chunk begins.
    // It pads the header so that the data chunk's 8 byte header ends exactly at kHeaderBytes.
    EXPECT_EQ(bytes.substr(36, 4), "JUNK");
    EXPECT_EQ(bytes.substr(AudioRecorder::kHeaderBytes - 8, 4), "data");
    EXPECT_EQ(little32(bytes, AudioRecorder::kHeaderBytes - 4), frames * 4);
    // Frame 9000 in its place: left 9000, right -9000.
    const std::size_t at = AudioRecorder::kHeaderBytes + 9000 * 4;
    // One 32 bit read covers the whole frame, with left in the low half and right in the high
    // half. The cast brings back the sign: 0xDCD8 becomes -9000.
    EXPECT_EQ(static_cast<std::int16_t>(little32(bytes, at) & 0xffff), 9000);
    EXPECT_EQ(static_cast<std::int16_t>(little32(bytes, at) >> 16), -9000);

    const auto records = AudioRecorder::records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, path);
    EXPECT_EQ(records[0].settings, stereoSettings());
    EXPECT_TRUE(records[0].meteringEnabled && records[0].prepared && records[0].recorded && records[0].stopped);
    EXPECT_EQ(records[0].frames, frames);
}

TEST_F(AudioRecorderTest, ANewRecordingIntoTheSameFileReplacesIt)
{
    // The longer recording comes first, so that frames left over from it would make the file too
    // large. Three seconds give 132300 bytes of samples, the second pass only 44100.
    for (double seconds : {3.0, 1.0}) {
        auto recorder = AudioRecorder::create(path, stereoSettings());
        ASSERT_TRUE(recorder && recorder->record());
        clock->advance(seconds);
        recorder->stop();
    }
    EXPECT_EQ(fileBytes().size(), AudioRecorder::kHeaderBytes + 11025 * 4);
}

TEST_F(AudioRecorderTest, MetersFollowTheSourceAndSilenceIsTheFloor)
{
    auto recorder = AudioRecorder::create(path, stereoSettings());
    ASSERT_TRUE(recorder && recorder->record());
    recorder->setMeteringEnabled(true);
    clock->advance(1.0);
    recorder->updateMeters();
    // No source has been set at this point, so the samples are silence and the level is the floor
    // instead of minus infinity.
    EXPECT_FLOAT_EQ(recorder->averagePowerForChannel(0), -160.0f);

    AudioRecorder::setSampleSource(AudioRecorder::tone(440, 11025));
    recorder->updateMeters();
    // A sine at half the full scale: peak about -6 dB, average 3 dB below it.
    EXPECT_NEAR(recorder->peakPowerForChannel(1), -6.0f, 0.1f);
    // The root mean square of the sine is 0.5 / sqrt(2) = 0.354, which is -9.03 dB.
    EXPECT_NEAR(recorder->averagePowerForChannel(1), -9.0f, 0.1f);
    recorder->stop();
}

TEST_F(AudioRecorderTest, RefusesSettingsItCannotRecordAndAFileItCannotWrite)
{
    const std::vector<std::pair<const char*, fnd::Value>> refused = {
        {AudioRecorder::formatIDKey, "aac"},
        {AudioRecorder::linearPCMBitDepthKey, 24},
        {AudioRecorder::numberOfChannelsKey, 6},
        {AudioRecorder::sampleRateKey, 0},
    };
    for (const auto& [key, value] : refused) {
        SCOPED_TRACE(key);
        fnd::Value settings = stereoSettings();
        // Only one key differs from settings that are known to work, so the refusal can come from
        // nothing else.
        settings[key] = value;
        EXPECT_FALSE(AudioRecorder::create(path, settings));
    }
    // The missing parent directory shows up only once the file is to be written: create() judges
    // the settings and still returns a recorder.
    auto recorder = AudioRecorder::create(path / "no" / "such.wav", stereoSettings());
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->prepareToRecord());
    EXPECT_FALSE(recorder->record());
}

} // namespace
