#pragma once

#include "platform/foundation/Value.h"

#include <string>

// Where voice replies are kept and how they are recorded.
class RecordUnity {
public:
    RecordUnity() = delete;

    // The Documents folder, then `name` exactly as given (it brings its own "/"), "." and `type`.
    static std::string getPathByFileNameOfType(const std::string& name, const std::string& type);
    // A new dictionary on every call: 16-bit linear PCM, 11025 Hz, two channels, lowest quality.
    static fnd::Value getAudioRecorderSettingDict();
};
