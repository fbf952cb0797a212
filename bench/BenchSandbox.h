#pragma once

#include "bench/BenchFolder.h"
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
        : folder_(name)
        , service_(cipherKey)
    {
        fnd::Sandbox::setRoot(folder_.path());
        service_.start();
        ::setenv("JOBCLIENT_SERVICE_ROOT", service_.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_WEB_ROOT", service_.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_CIPHER_KEY", cipherKey, 1);
    }

    ~BenchSandbox() { service_.stop(); }

    BenchSandbox(const BenchSandbox&) = delete;
    BenchSandbox& operator=(const BenchSandbox&) = delete;

    loopback::LoopbackService& service() { return service_; }

private:
    BenchFolder folder_;
    loopback::LoopbackService service_;
};
