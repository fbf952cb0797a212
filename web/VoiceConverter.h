#pragma once

#include <functional>
#include <string>

// Turns a recorded voice reply (16-bit stereo WAV) into MP3 with LAME. Blocks the caller; safe
// on any thread.
class VoiceConverter {
public:
    VoiceConverter() = delete;

    // Between each encoding call and the write of its bytes, with the byte count LAME returned;
    // gives the count to go on with (a negative one is an encoder error). Tests force errors here.
    using EncodeCheck = std::function<int(int bytes)>;

    // Deletes the old MP3 first. False, leaving no MP3, when the WAV is missing or not 16-bit
    // stereo PCM, the MP3 cannot be written or the encoder reports an error.
    static bool toMp3And(const std::string& wavPath, const std::string& mp3Path, const EncodeCheck& check = {});
};
