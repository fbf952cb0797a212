#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace svc {

// The crash reporter the application starts at launch. There is nowhere to send reports here;
// it records that it was started and with which application id. Safe from any thread.
class CrashReporter {
public:
    static CrashReporter& shared();

    void startWithAppId(std::string appId);

    // Record.
    bool isStarted() const;
    std::string appId() const;
    std::size_t startCount() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::string appId_;
    std::size_t starts_ = 0;
};

} // namespace svc
