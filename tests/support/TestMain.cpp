#include "platform/ui/ApplicationMain.h"
#include "platform/web/PageProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {
void installPerTestEnvironment();
}

// What the sanitizers find inside the system's font libraries, which are not built with them:
// fontconfig loses a few hundred bytes once while reading its configuration, and Pango waits
// for its font-matching helper threads through GLib locks that ThreadSanitizer cannot see.
// The runtimes look these functions up by name; without a sanitizer they are never called.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n";
}

int main(int argc, char** argv)
{
    // The heap as the client sets it: what a test measures of memory is what the client holds.
    ui::setUpHeap();
    testing::InitGoogleTest(&argc, argv);
    // Tests play the device's language through LANG; the runner's own LC_ALL or LC_TIME would
    // outrank it.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_TIME");
    testing_support::installPerTestEnvironment();
    // Page processes draw nothing ahead: each test opens its pages from a cold start, which is
    // what they show, at the least work. The warm-up's own tests turn it on.
    web::PageProcess::setWarmsUp(false);
    const int status = RUN_ALL_TESTS();
    // As the application does at its end: what the queues still hold (a traffic row the last test
    // left to be written) runs now, before the process's statics that it reads are destroyed.
    if (!ui::finishBackgroundWork())
        std::fprintf(stderr, "test: the worker queues did not empty before the exit\n");
    return status;
}
