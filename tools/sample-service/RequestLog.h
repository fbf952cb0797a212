#pragma once

#include "platform/foundation/Value.h"
#include "tools/loopback/ReceivedRequest.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace sample {

// One JSON line per request: time, HTTP method, path, service method, the deciphered
// parameters, form fields and multipart parts (names, file names, types and sizes, never the
// content), and the reply's code. Values under names that hold secrets (passwords) are masked.
// Safe from any thread.
class RequestLog {
public:
    // False (and no log) when the file cannot be opened for appending.
    bool open(const std::filesystem::path& path);
    bool isOpen() const;
    void write(const loopback::ReceivedRequest& request, int replyCode);
    ~RequestLog();

    // The line's value, as written.
    static fnd::Value entry(const loopback::ReceivedRequest& request, int replyCode, double time);
    // A copy with every value under a secret-bearing name replaced by "***".
    static fnd::Value masked(const fnd::Value& value);
    static bool isSecretName(std::string_view name);

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

} // namespace sample
