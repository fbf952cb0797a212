#pragma once

#include "platform/foundation/Sandbox.h"
#include "tools/loopback/LoopbackService.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// A benchmark program's own world: a fresh sandbox folder and a loopback service that is the
// client's service and web root, under the cipher key given; both go when it does.
class BenchSandbox {
public:
    BenchSandbox(std::string_view name, const char* cipherKey)
        : service_(cipherKey)
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("jobclient-" + std::string(name) + "-bench-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
        fnd::Sandbox::setRoot(root_);
        service_.start();
        ::setenv("JOBCLIENT_SERVICE_ROOT", service_.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_WEB_ROOT", service_.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_CIPHER_KEY", cipherKey, 1);
    }

    ~BenchSandbox()
    {
        service_.stop();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    BenchSandbox(const BenchSandbox&) = delete;
    BenchSandbox& operator=(const BenchSandbox&) = delete;

    loopback::LoopbackService& service() { return service_; }

private:
    loopback::LoopbackService service_;
    std::filesystem::path root_;
};
