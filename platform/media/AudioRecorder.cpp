/*
 * Turns clock time into audio frames and asks a sample source for them. Recording itself only
 * notes the start time; the samples are pulled and written when it stops, between a provisional
 * header and its rewrite with the real length. Metering pulls the latest frames from the same
 * source, so a source is asked for overlapping ranges and must answer by frame number, not by a
 * position of its own. The source and the list of records are shared by all recorders behind one
 * mutex.
 */
#include "platform/media/AudioRecorder.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace media {

namespace {

// State common to all recorders; the mutex guards both the source and the records.
struct Shared {
    std::mutex mutex;
    AudioRecorder::SampleSource source;
    std::vector<AudioRecorder::Record> records;
};

Shared& shared()
{
    static Shared state;
    return state;
}

// Returns a copy, so the source runs without the lock held and may itself call functions that take
// it.
AudioRecorder::SampleSource currentSource()
{
    std::lock_guard lock(shared().mutex);
    return shared().source;
}

void fill(const AudioRecorder::SampleSource& source, std::uint64_t firstFrame, int channels,
          std::span<std::int16_t> interleaved)
{
    if (source)
        source(firstFrame, channels, interleaved);
    else
        std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
}

// Appends the low bytes of the value, lowest first: 176400 in 4 bytes becomes 10 B1 02 00 in hex.
void putLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Full scale, 1.0, gives 0 and 0.5 gives about -6.02. Zero is handled apart because its logarithm
// is minus infinity.
float decibels(double amplitude)
{
    if (amplitude <= 0)
        return -160.0f;
    return static_cast<float>(std::max(-160.0, 20.0 * std::log10(amplitude)));
}

constexpr std::size_t kWriteFrames = 8192;
// Frames behind the current time that the meters look at.
constexpr std::size_t kMeterFrames = 1024;

} // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(std::filesystem::path path, const fnd::Value& settings)
{
    if (!settings.is_object())
        return nullptr;
    const double rate = settings.contains(sampleRateKey) ? fnd::doubleValue(settings[sampleRateKey]) : 44100.0;
    const long long channels = settings.contains(numberOfChannelsKey) ? fnd::intValue(settings[numberOfChannelsKey]) : 2;
    const long long depth = settings.contains(linearPCMBitDepthKey) ? fnd::intValue(settings[linearPCMBitDepthKey]) : 16;
    const std::string format = settings.contains(formatIDKey) ? fnd::stringValue(settings[formatIDKey]) : formatLinearPCM;
    // The rate test is written as a negated range so that a NaN, which fails both comparisons, is
    // refused too. Missing keys have already become 44100 Hz, 2 channels, 16 bits and linear PCM.
    if (format != formatLinearPCM || depth != 16 || channels < 1 || channels > 2 || !(rate >= 1 && rate <= 192000))
        return nullptr;
    return std::make_shared<AudioRecorder>(std::move(path), settings, rate, static_cast<int>(channels));
}

AudioRecorder::AudioRecorder(std::filesystem::path path, fnd::Value settings, double sampleRate, int channels)
    : path_(std::move(path)), settings_(std::move(settings)), sampleRate_(sampleRate), channels_(channels),
      average_(static_cast<std::size_t>(channels), -160.0f), peak_(static_cast<std::size_t>(channels), -160.0f)
{
    std::lock_guard lock(shared().mutex);
    // The index is read and the record appended under one lock, so the index names this recorder's
    // own entry.
    index_ = shared().records.size();
    shared().records.push_back(Record{path_, settings_});
}

AudioRecorder::~AudioRecorder()
{
    // A recorder dropped while recording still writes its samples and completes its header.
    if (recording_)
        stop();
}

// Runs the change with the shared mutex held, so the change must not call anything that locks it
// again.
void AudioRecorder::update(const std::function<void(Record&)>& change) const
{
    std::lock_guard lock(shared().mutex);
    // reset() between tests may have dropped the record.
    if (index_ < shared().records.size())
        change(shared().records[index_]);
}

void AudioRecorder::setMeteringEnabled(bool enabled)
{
    metering_ = enabled;
    update([enabled](Record& record) { record.meteringEnabled = enabled; });
}

// Overwrites the first kHeaderBytes of an existing file and leaves what follows. It is called with
// 0 frames when preparing and with the written count when stopping.
bool AudioRecorder::writeHeader(std::uint64_t frames)
{
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels_) * 2;
    const std::uint32_t rate = static_cast<std::uint32_t>(std::lround(sampleRate_));
    // The sizes in a WAV header are 32-bit, so the data size is capped low enough that the RIFF
    // size, which adds the rest of the header, also fits.
    const std::uint64_t dataBytes = std::min<std::uint64_t>(frames * blockAlign, 0xffffffffu - kHeaderBytes);
    std::string header;
    header += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header: with no samples it is 4096 - 8 = 4088.
    putLittle(header, static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes), 4);
    header += "WAVEfmt ";
    putLittle(header, 16, 4);
    putLittle(header, 1, 2); // integer PCM
    putLittle(header, static_cast<std::uint32_t>(channels_), 2);
    putLittle(header, rate, 4);
    putLittle(header, rate * blockAlign, 4);
    putLittle(header, blockAlign, 2);
    putLittle(header, 16, 2);
    // The padding chunk puts the first sample at kHeaderBytes.
    const std::size_t padding = kHeaderBytes - header.size() - 8 - 8;
    header += "JUNK";
    putLittle(header, static_cast<std::uint32_t>(padding), 4);
    header.append(padding, '\0');
    header += "data";
    putLittle(header, static_cast<std::uint32_t>(dataBytes), 4);

    // Opening for both input and output keeps the existing contents, where output alone would
    // truncate them. It also fails if there is no file, so prepareToRecord creates one first.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    return static_cast<bool>(file);
}

bool AudioRecorder::prepareToRecord()
{
    {
        std::ofstream create(path_, std::ios::binary | std::ios::trunc);
        if (!create)
            return false;
    }
    if (!writeHeader(0))
        return false;
    prepared_ = true;
    update([](Record& record) { record.prepared = true; });
    return true;
}

bool AudioRecorder::record()
{
    if (recording_)
        return true;
    // Stopping clears the prepared flag, so recording again prepares again and empties the file.
    if (!prepared_ && !prepareToRecord())
        return false;
    recording_ = true;
    startedAt_ = fnd::Clock::current().monotonic();
    update([](Record& record) { record.recorded = true; });
    return true;
}

// Frames since record(), rounded to the nearest: 1.5 s at 44100 Hz gives 66150. A clock that has
// moved back counts as zero, and so does a recorder that is not recording.
std::uint64_t AudioRecorder::framesUntilNow() const
{
    if (!recording_)
        return 0;
    const double seconds = std::max(0.0, fnd::Clock::current().monotonic() - startedAt_);
    return static_cast<std::uint64_t>(std::llround(seconds * sampleRate_));
}

double AudioRecorder::currentTime() const
{
    return static_cast<double>(framesUntilNow()) / sampleRate_;
}

void AudioRecorder::stop()
{
    if (!recording_)
        return;
    // The count must be taken before the flag is cleared, since framesUntilNow gives 0 once
    // recording has ended.
    const std::uint64_t frames = framesUntilNow();
    recording_ = false;
    prepared_ = false;
    // The source in place at this moment supplies the whole recording, even if another was set
    // when it began.
    const auto source = currentSource();
    std::uint64_t written = 0;
    {
        // Appending puts the first sample right after the padded header. The enclosing block
        // closes the file, flushing the samples before the header is rewritten.
        std::ofstream file(path_, std::ios::binary | std::ios::app);
        std::vector<std::int16_t> buffer(kWriteFrames * static_cast<std::size_t>(channels_));
        while (file && written < frames) {
            // 20000 frames go out as 8192, 8192 and 3616.
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteFrames, frames - written));
            std::span<std::int16_t> chunk(buffer.data(), count * static_cast<std::size_t>(channels_));
            fill(source, written, channels_, chunk);
            // WAV samples are little-endian, as this machine's.
            file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size_bytes()));
            // Only chunks the stream accepted are counted, so after a failed write the header and
            // the record give the shorter length.
            if (file)
                written += count;
        }
    }
    writeHeader(written);
    update([written](Record& record) {
        record.stopped = true;
        record.frames = written;
    });
}

void AudioRecorder::updateMeters()
{
    if (!metering_)
        return;
    // Old readings are cleared first, so with no frames yet, or when not recording, the meters
    // show silence.
    std::fill(average_.begin(), average_.end(), -160.0f);
    std::fill(peak_.begin(), peak_.end(), -160.0f);
    const std::uint64_t end = framesUntilNow();
    if (end == 0)
        return;
    // At frame 5000 the window is 3976 to 5000; at frame 300 it is the 300 frames there are.
    const std::uint64_t begin = end > kMeterFrames ? end - kMeterFrames : 0;
    const std::size_t count = static_cast<std::size_t>(end - begin);
    std::vector<std::int16_t> samples(count * static_cast<std::size_t>(channels_));
    fill(currentSource(), begin, channels_, samples);
    for (int channel = 0; channel < channels_; ++channel) {
        double sumOfSquares = 0;
        double highest = 0;
        for (std::size_t frame = 0; frame < count; ++frame) {
            // The sample is promoted to int before abs, so -32768 becomes 32768 and reads as
            // exactly 1.0, or 0 dB.
            const double value = std::abs(samples[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)]) / 32768.0;
            sumOfSquares += value * value;
            highest = std::max(highest, value);
        }
        // The average is the root mean square, so a half-scale sine averages about -9 dB while its
        // peak is about -6 dB.
        average_[static_cast<std::size_t>(channel)] = decibels(std::sqrt(sumOfSquares / static_cast<double>(count)));
        peak_[static_cast<std::size_t>(channel)] = decibels(highest);
    }
}

// A channel the recorder does not have reads as silence. Values are those of the last
// updateMeters, not live ones.
float AudioRecorder::averagePowerForChannel(int channel) const
{
    return channel >= 0 && channel < channels_ ? average_[static_cast<std::size_t>(channel)] : -160.0f;
}

float AudioRecorder::peakPowerForChannel(int channel) const
{
    return channel >= 0 && channel < channels_ ? peak_[static_cast<std::size_t>(channel)] : -160.0f;
}

void AudioRecorder::setSampleSource(SampleSource source)
{
    std::lock_guard lock(shared().mutex);
    shared().source = std::move(source);
}

AudioRecorder::SampleSource AudioRecorder::tone(double hertz, double sampleRate)
{
    return [hertz, sampleRate](std::uint64_t firstFrame, int channels, std::span<std::int16_t> interleaved) {
        const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // Time comes from the absolute frame number, so consecutive chunks join without a jump
            // in phase and metering sees the same wave that is written.
            const double t = static_cast<double>(firstFrame + frame) / sampleRate;
            const auto value = static_cast<std::int16_t>(std::lround(16383.0 * std::sin(2 * std::numbers::pi * hertz * t)));
            for (int channel = 0; channel < channels; ++channel)
                interleaved[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] = value;
        }
    };
}

std::vector<AudioRecorder::Record> AudioRecorder::records()
{
    std::lock_guard lock(shared().mutex);
    // A copy made under the lock, so later changes by recorders do not show in it.
    return shared().records;
}

void AudioRecorder::reset()
{
    std::lock_guard lock(shared().mutex);
    shared().source = nullptr;
    shared().records.clear();
}

} // namespace media
