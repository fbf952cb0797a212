#include "platform/foundation/Sandbox.h"
#include "web/RecordUnity.h"
#include "web/VoiceConverter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

void putLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit stereo WAV of a 440 Hz tone whose samples start at `headerBytes` (44 or more).
// `oddChunk` puts a chunk of an odd size (and its pad byte) before the format chunk.
void writeWav(const std::filesystem::path& path, std::size_t frames, std::size_t headerBytes, bool oddChunk = false)
{
    std::string bytes = "RIFF";
    putLittle(bytes, static_cast<std::uint32_t>(headerBytes - 8 + frames * 4), 4);
    bytes += "WAVE";
    if (oddChunk) {
        bytes += "LIST";
        putLittle(bytes, 101, 4);
        bytes.append(101, 'x');
        bytes.push_back('\0');
    }
    const std::size_t fmtAt = bytes.size();
    bytes += "fmt ";
    for (auto [value, size] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {11025u, 4}, {44100u, 4}, {4u, 2}, {16u, 2}})
        putLittle(bytes, value, size);
    if (headerBytes > fmtAt + 32) {
        bytes += "JUNK";
        putLittle(bytes, static_cast<std::uint32_t>(headerBytes - fmtAt - 32 - 8), 4);
        bytes.append(headerBytes - fmtAt - 32 - 8, '\0');
    }
    bytes += "data";
    putLittle(bytes, static_cast<std::uint32_t>(frames * 4), 4);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<std::uint32_t>(
            static_cast<std::uint16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * 440 * frame / 11025.0))));
        putLittle(bytes, value, 2);
        putLittle(bytes, value, 2);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Decoded {
    std::size_t samples = 0;   // per channel
    int samplesPerFrame = 0;
    int sampleRate = 0;
};

// The MP3 as LAME's own decoder reads it.
Decoded decode(const std::string& mp3)
{
    Decoded decoded;
    std::unique_ptr<std::remove_pointer_t<hip_t>, int (*)(hip_t)> hip(hip_decode_init(), hip_decode_exit);
    // Room for every frame the bytes could hold: no frame is shorter than 20 bytes.
    std::vector<short> left(1152 * (mp3.size() / 20 + 2));
    std::vector<short> right(left.size());
    mp3data_struct info {};
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(mp3.data()));
    // The bytes once (the decoder may stop at the first header), then nothing until no frame is left.
    for (std::size_t length = mp3.size();; length = 0) {
        const int samples = hip_decode_headers(hip.get(), bytes, length, left.data(), right.data(), &info);
        if (samples < 0)
            ADD_FAILURE() << "the decoder refused a frame";
        if (samples <= 0 && length == 0)
            break;
        decoded.samples += static_cast<std::size_t>(std::max(samples, 0));
    }
    decoded.samplesPerFrame = info.framesize;
    decoded.sampleRate = info.samplerate;
    return decoded;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool startsWithFrameSync(const std::string& bytes)
{
    return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xff
        && (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0;
}

class VoiceConverterTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(fnd::Sandbox::documents()); }

    const std::string wav = RecordUnity::getPathByFileNameOfType("/vocie", "wav");
    const std::string mp3 = RecordUnity::getPathByFileNameOfType("/vocie", "mp3");
};

TEST_F(VoiceConverterTest, PathsJoinDocumentsAndTheNameAsGiven)
{
    const std::string documents = fnd::Sandbox::documents().string();
    EXPECT_EQ(wav, documents + "/vocie.wav");
    EXPECT_EQ(RecordUnity::getPathByFileNameOfType("x", "mp3"), documents + "x.mp3");
}

TEST_F(VoiceConverterTest, EncodesEveryFrameBehindEitherHeader)
{
    struct Case {
        const char* name;
        std::size_t frames;
        std::size_t header;
    };
    // An MP3 of 11025 Hz carries 576 frames in each of its frames: the whole recording is
    // there when the file holds at least that many of them.
    for (const Case& c : {Case{"one second, padded header", 11025, 4096}, Case{"one second, plain header", 11025, 44},
                          Case{"less than one read", 3000, 4096}}) {
        SCOPED_TRACE(c.name);
        writeWav(wav, c.frames, c.header);
        ASSERT_TRUE(VoiceConverter::toMp3And(wav, mp3));
        const std::string bytes = fileBytes(mp3);
        EXPECT_TRUE(startsWithFrameSync(bytes));
        int encoderCalls = 0;
        std::size_t flushed = 0;
        ASSERT_TRUE(VoiceConverter::toMp3And(wav, mp3, [&](int written) {
            ++encoderCalls;
            flushed = static_cast<std::size_t>(written);
            return written;
        }));
        // One encoding call per read of up to 8192 frames, then the flush.
        EXPECT_EQ(encoderCalls, static_cast<int>((c.frames + 8191) / 8192) + 1);
        EXPECT_GT(flushed, 0u);
    }
}

TEST_F(VoiceConverterTest, TheMp3LastsAsLongAsTheRecording)
{
    struct Case {
        const char* name;
        std::size_t frames;
        std::size_t header;
        bool oddChunk;
    };
    for (const Case& c : {Case{"data behind an odd chunk", 11025 * 2 + 333, 300, true},
                          Case{"data at byte 36", 11025 * 2 + 333, 44, false},
                          Case{"data far in", 7000, 9000, false}}) {
        SCOPED_TRACE(c.name);
        writeWav(wav, c.frames, c.header, c.oddChunk);
        ASSERT_TRUE(VoiceConverter::toMp3And(wav, mp3));
        const Decoded decoded = decode(fileBytes(mp3));
        ASSERT_EQ(decoded.sampleRate, 11025);
        ASSERT_GT(decoded.samplesPerFrame, 0);
        // The decoder gives back the recording behind the encoder's and its own delays, three
        // frames in all here, and fills up the last frame: audio lost or made up shows as a
        // length outside that one frame.
        const auto frame = static_cast<std::size_t>(decoded.samplesPerFrame);
        EXPECT_GE(decoded.samples, c.frames + 3 * frame);
        EXPECT_LT(decoded.samples, c.frames + 4 * frame);
    }
}

TEST_F(VoiceConverterTest, ASecondRunReplacesTheFile)
{
    writeWav(wav, 11025 * 3, 4096);
    ASSERT_TRUE(VoiceConverter::toMp3And(wav, mp3));
    const auto longer = std::filesystem::file_size(mp3);
    writeWav(wav, 3000, 4096);
    ASSERT_TRUE(VoiceConverter::toMp3And(wav, mp3));
    EXPECT_LT(std::filesystem::file_size(mp3), longer / 2);
}

TEST_F(VoiceConverterTest, FailuresLeaveNoMp3)
{
    // A stale MP3 of an earlier message must not be taken for this one.
    std::ofstream(mp3) << "old";
    EXPECT_FALSE(VoiceConverter::toMp3And(wav, mp3));
    EXPECT_FALSE(std::filesystem::exists(mp3));

    std::ofstream(wav) << "not a wave file at all, but long enough to be read as one";
    EXPECT_FALSE(VoiceConverter::toMp3And(wav, mp3));
    EXPECT_FALSE(std::filesystem::exists(mp3));

    writeWav(wav, 20000, 4096);
    int calls = 0;
    EXPECT_FALSE(VoiceConverter::toMp3And(wav, mp3, [&](int written) { return ++calls == 2 ? -1 : written; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(std::filesystem::exists(mp3));

    EXPECT_FALSE(VoiceConverter::toMp3And(wav, (std::filesystem::path(mp3) / "inside-a-file.mp3").string()));
}

} // namespace
