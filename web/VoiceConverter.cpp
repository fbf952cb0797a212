/*
 * Converts a 16-bit stereo PCM WAV file to a variable-bitrate MP3 in one blocking pass. The header
 * walk must come first: it leaves the WAV positioned at its first sample and yields the byte limit
 * that the encoding loop counts down. That loop reads, encodes and writes block by block, then
 * flushes the encoder. The entry point owns both files and removes a partly written MP3 if the
 * encoding or the final close fails.
 */
#include "web/VoiceConverter.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kInSampleRate = 11025;
constexpr std::size_t kReadFrames = 8192;
// Two channels of two bytes each, so one frame is one left and right sample pair.
constexpr std::size_t kFrameBytes = 4;
// LAME's worst case for a call of n frames: 1.25 n + 7200 bytes.
constexpr std::size_t kMp3BufferBytes = kReadFrames * 5 / 4 + 7200;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// Assembles a little-endian number from its last byte down, whatever the host's byte order: 0x11
// 0x2B gives 0x2B11, or 11025. `count` must not exceed 4, or the high bytes are shifted out.
std::uint32_t little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Leaves `wav` at the first sample and gives the sample bytes the data chunk holds (to the end of
// the file when its size is unset); nothing when the file is not 16-bit stereo PCM.
std::optional<std::uint64_t> seekSamples(std::FILE* wav)
{
    std::array<unsigned char, 12> riff{};
    if (std::fread(riff.data(), 1, riff.size(), wav) != riff.size() || std::memcmp(riff.data(), "RIFF", 4) != 0
        || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Stays false until a matching "fmt " chunk is read, so a data chunk that comes before it is
    // rejected.
    bool stereo16 = false;
    for (;;) {
        std::array<unsigned char, 8> chunk{};
        if (std::fread(chunk.data(), 1, chunk.size(), wav) != chunk.size())
            return std::nullopt;
        const std::uint32_t size = little(chunk.data() + 4, 4);
        if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!stereo16)
                return std::nullopt;
            return size == 0 || size == 0xffffffffu ? UINT64_MAX : std::uint64_t{size};
        }
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0 && size >= 16) {
            std::array<unsigned char, 16> format{};
            if (std::fread(format.data(), 1, format.size(), wav) != format.size())
                return std::nullopt;
            stereo16 = little(format.data(), 2) == 1 && little(format.data() + 2, 2) == 2
                && little(format.data() + 14, 2) == 16;
            // Skips any format extension plus padding: a size of 18 leaves 2 bytes to pass over.
            if (std::fseek(wav, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0)
                return std::nullopt;
            continue;
        }
        // Chunks are padded to an even size.
        if (std::fseek(wav, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0)
            return std::nullopt;
    }
}

bool encode(std::FILE* wav, std::uint64_t sampleBytes, std::FILE* mp3, const VoiceConverter::EncodeCheck& check)
{
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame)
        return false;
    lame_set_in_samplerate(lame.get(), kInSampleRate);
    lame_set_VBR(lame.get(), vbr_default);
    if (lame_init_params(lame.get()) < 0)
        return false;
    std::vector<short> pcm(kReadFrames * 2);
    std::vector<unsigned char> out(kMp3BufferBytes);
    // Whole frames only; a trailing partial frame is dropped, so 10 bytes give 2 frames.
    std::uint64_t left = sampleBytes / kFrameBytes;
    for (;;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadFrames, left));
        // Stopping at `left` keeps chunks after the samples from being encoded as sound. Zero
        // frames, from the limit or the end of the file, selects the flush below.
        const std::size_t frames = want ? std::fread(pcm.data(), kFrameBytes, want, wav) : 0;
        if (std::ferror(wav))
            return false;
        left -= frames;
        int bytes = frames > 0 ? lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(frames),
                                                                 out.data(), static_cast<int>(out.size()))
                               : lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
        if (check)
            bytes = check(bytes);
        if (bytes < 0)
            return false;
        if (bytes > 0 && std::fwrite(out.data(), 1, static_cast<std::size_t>(bytes), mp3) != static_cast<std::size_t>(bytes))
            return false;
        // Tested after the write, so the flushed bytes reach the file before success is reported.
        if (frames == 0)
            return true;
    }
}

} // namespace

bool VoiceConverter::toMp3And(const std::string& wavPath, const std::string& mp3Path, const EncodeCheck& check)
{
    std::error_code ignored;
    // Done before the WAV is opened, so even a missing input leaves no stale MP3 behind.
    std::filesystem::remove(mp3Path, ignored);
    File wav(std::fopen(wavPath.c_str(), "rb"));
    if (!wav)
        return false;
    const auto sampleBytes = seekSamples(wav.get());
    if (!sampleBytes)
        return false;
    File mp3(std::fopen(mp3Path.c_str(), "wb"));
    if (!mp3)
        return false;
    bool converted = encode(wav.get(), *sampleBytes, mp3.get(), check);
    // Closing writes out buffered bytes and can itself fail, so its result counts. It stands first
    // in the expression to run even after a failed encode, and `release` prevents a second close.
    converted = std::fclose(mp3.release()) == 0 && converted;
    if (!converted)
        std::filesystem::remove(mp3Path, ignored);
    return converted;
}
