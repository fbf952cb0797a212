/*
 * Runs the sample service from the command line until SIGINT or SIGTERM. Options overwrite the
 * default settings, then the data is checked, the service started and its address printed, and the
 * main thread waits on a flag. The exit code is 2 for bad usage or broken data, 1 when it cannot
 * listen and 0 after a requested stop.
 */
#include "core/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "tools/sample-service/SampleService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// Very little is allowed inside a signal handler, so it only sets the flag and main does the
// stopping.
void requestStop(int)
{
    stopRequested = 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: sample-service [--port N] [--data DIR] [--web DIR] [--accounts FILE] [--log FILE]\n"
                 "The cipher key is the client's setting (config.json of the package, or JOBCLIENT_CIPHER_KEY).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    auto settings = sample::SampleService::Settings::inFolder(sample::SampleService::defaultRoot());
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // Each option takes a value, so a last argument standing alone ends in the usage text,
        // whatever it is.
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (option == "--port") {
            char* end = nullptr;
            long number = std::strtol(value.c_str(), &end, 10);
            // "80x" stops at the x and is refused. A number too large for long comes back as
            // LONG_MAX and fails the range test.
            if (*end != '\0' || number < 0 || number > 65535)
                return usage();
            port = static_cast<int>(number);
        } else if (option == "--data") {
            settings.dataDir = value;
        } else if (option == "--web") {
            settings.webDir = value;
        } else if (option == "--accounts") {
            settings.accountsFile = value;
        } else if (option == "--log") {
            settings.logFile = value;
        } else {
            return usage();
        }
    }
    settings.cipherKey = AppConfig::cipherKey();
    settings.port = port;
    // Run on, it would refuse the right password or answer every call as unknown.
    if (auto broken = sample::SampleService::brokenData(settings)) {
        std::fprintf(stderr, "sample-service: its data is broken: %s\n", sample::SampleService::saidOf(*broken).c_str());
        return 2;
    }
    sample::SampleService service(settings);
    if (!service.start()) {
        std::fprintf(stderr, "sample-service: cannot listen%s\n", port ? (" on port " + std::to_string(port)).c_str() : "");
        return 1;
    }
    std::printf("sample-service: %s\n", service.baseURL().c_str());
    // Stdout is usually fully buffered when it goes to a pipe or file; without the flush a reader
    // might not see the address while the service runs.
    std::fflush(stdout);
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // The flag is looked at about every tenth of a second, which bounds how long a stop request
    // waits.
    while (!stopRequested)
        ::usleep(100 * 1000);
    service.stop();
    return 0;
}
