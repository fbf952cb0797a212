#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Plays the device's language (LANG) for one scope, restoring what was set before.
class DeviceLanguage {
public:
    explicit DeviceLanguage(const char* lang)
    {
        if (const char* saved = std::getenv("LANG"))
            saved_ = saved;
        ::setenv("LANG", lang, 1);
    }
    ~DeviceLanguage()
    {
        if (saved_)
            ::setenv("LANG", saved_->c_str(), 1);
        else
            ::unsetenv("LANG");
    }
    DeviceLanguage(const DeviceLanguage&) = delete;
    DeviceLanguage& operator=(const DeviceLanguage&) = delete;

private:
    std::optional<std::string> saved_;
};
