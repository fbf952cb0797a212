#include <gtest/gtest.h>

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
    testing::InitGoogleTest(&argc, argv);
    // Tests play the device's language through LANG; the runner's own LC_ALL or LC_TIME would
    // outrank it.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_TIME");
    testing_support::installPerTestEnvironment();
    return RUN_ALL_TESTS();
}
