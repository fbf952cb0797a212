#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/graphics/Rect.h"
#include "platform/web/PageChannel.h"
#include "platform/web/engine/PageSandbox.h"
#include "platform/web/engine/ScriptContext.h"
#include "platform/web/engine/WebViewDocument.h"
#include "tests/support/TestSupport.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JC_SANDBOX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define JC_SANDBOX_TEST_SANITIZED 1
#endif
#endif

namespace {

constexpr const char* sandboxChinese = "应届生求职：校园招聘与实习";

double chineseWidth()
{
    return gfx::PangoTextMeasurer::shared()->sizeOfLine(sandboxChinese, gfx::Font::systemFont(15)).width;
}

// The file of the face Pango takes Chinese from.
std::string cjkFontFile()
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// 0 when the path opens so, else why not.
int openError(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::string errorName(int error)
{
    return error == 0 ? "success" : std::strerror(error);
}

// What the page program does with the drawn page: shared memory handed over its own socket,
// read at the other end.
bool handsOverSharedMemory(int socket, int peer)
{
    constexpr char drawn[] = "drawn page";
    const int memory = ::memfd_create("page", MFD_CLOEXEC);
    if (memory < 0 || ::ftruncate(memory, 4096) != 0)
        return false;
    void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (mapped == MAP_FAILED)
        return false;
    std::memcpy(mapped, drawn, sizeof drawn);
    ::munmap(mapped, 4096);

    web::PageChannel sender(::dup(socket));
    web::PageChannel receiver(::dup(peer));
    const bool sent = sender.send({{"frame", 1}}, memory);
    ::close(memory);
    auto message = receiver.receive();
    if (!sent || !message || message->fd < 0)
        return false;
    const int handed = message->fd;
    const void* read = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, handed, 0);
    ::close(handed);
    if (read == MAP_FAILED)
        return false;
    const bool same = std::memcmp(read, drawn, sizeof drawn) == 0;
    ::munmap(const_cast<void*>(read), 4096);
    return same;
}

// Whether anything dark is drawn inside the box (points, at 1 pixel a point) on white.
bool inkIn(const gfx::Image& image, const gfx::Rect& box)
{
    for (int y = std::max(0, static_cast<int>(box.y())); y < std::min(image.pixelHeight(), static_cast<int>(box.maxY())); ++y)
        for (int x = std::max(0, static_cast<int>(box.x())); x < std::min(image.pixelWidth(), static_cast<int>(box.maxX())); ++x)
            if (((image.pixel(x, y) >> 16) & 0xff) < 0x80)
                return true;
    return false;
}

// Pixels far from grey: where a colour picture was drawn.
int colouredIn(const gfx::Image& image)
{
    int coloured = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const std::uint32_t pixel = image.pixel(x, y);
            const int red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
            if (std::max({red, green, blue}) - std::min({red, green, blue}) > 80)
                ++coloured;
        }
    }
    return coloured;
}

// Each font a request finds under `config`, in the order Pango takes them, as it is drawn (the
// configuration's rules for fonts applied): what decides how a page's text looks.
std::vector<std::string> fontsFound(FcConfig* config, const std::string& request)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    std::vector<std::string> fonts;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* drawn = FcFontRenderPrepare(config, pattern, sorted->fonts[i]);
        FcChar8* name = FcNameUnparse(drawn);
        fonts.emplace_back(reinterpret_cast<const char*>(name));
        FcStrFree(name);
        FcPatternDestroy(drawn);
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return fonts;
}

std::vector<std::string> listed(FcStrList* list)
{
    std::vector<std::string> paths;
    while (const FcChar8* path = FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
    return paths;
}

struct SandboxExpectations {
    bool landlock = false;
    bool seccomp = false;
    std::string fontFile;
    std::string outsideFile;
    double chineseWidth = 0;
};

// The child's side. Each check that fails is told on stderr; the exit code is 0 only when all held.
[[noreturn]] void runConfinedPageProcess(const SandboxExpectations& expected)
{
    int failures = 0;
    auto check = [&](bool held, const std::string& what) {
        if (!held) {
            ++failures;
            std::fprintf(stderr, "not so: %s\n", what.c_str());
        }
    };

    // As the page program starts: its font configuration read, Pango ready, Latin text measured.
    check(web::loadFontConfiguration(), "the font configuration is read");
    gfx::PangoTextMeasurer::shared()->sizeOfLine("Loading", gfx::Font::systemFont(15));
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        std::_Exit(2);

    const web::SandboxReport report = web::enterPageSandbox();
    std::fprintf(stderr, "sandbox: Landlock %d (ABI %d), seccomp %d; %s\n", report.landlock, report.landlockAbi,
        report.seccomp, report.note.c_str());
    check(report.landlock == expected.landlock, "Landlock entered where the kernel offers it");
    check(report.seccomp == expected.seccomp, "seccomp entered where the kernel offers it");

    check(openError(expected.fontFile, O_RDONLY) == 0, "the font " + expected.fontFile + " opens for reading");
    if (expected.landlock) {
        for (const std::string& outside : {expected.outsideFile, std::string("/etc/passwd")}) {
            const int error = openError(outside, O_RDONLY);
            check(error == EACCES, outside + " does not open: " + errorName(error));
        }
        const int writeError = openError(expected.fontFile, O_WRONLY | O_APPEND);
        check(writeError == EACCES, "the font does not open for writing: " + errorName(writeError));
        const std::string made = expected.outsideFile + ".new";
        const int makeError = openError(made, O_WRONLY | O_CREAT | O_EXCL);
        check(makeError == EACCES, made + " is not made: " + errorName(makeError));
        if (report.landlockAbi >= 6)
            check(::kill(::getppid(), 0) != 0 && errno == EPERM, "no signal reaches the client");
    }
    if (expected.seccomp) {
        for (const auto& [family, name] : {std::pair {AF_INET, "AF_INET"}, {AF_INET6, "AF_INET6"}, {AF_UNIX, "AF_UNIX"}}) {
            const int fd = ::socket(family, SOCK_STREAM, 0);
            check(fd < 0 && errno == EPERM, std::string("no ") + name + " socket is made: " + errorName(fd < 0 ? errno : 0));
        }
#ifndef JC_SANDBOX_TEST_SANITIZED
        ::execl("/bin/sh", "sh", "-c", "echo 'not so: /bin/sh ran' >&2; exit 99", static_cast<char*>(nullptr));
        check(errno == EPERM, "no program runs: " + errorName(errno));
        // No process is made, however asked; a child that was ends at once, in the frame that
        // made it (a vforked child shares it).
        auto madeNone = [&](const char* how, long child, int error) {
            if (child > 0)
                ::waitpid(static_cast<pid_t>(child), nullptr, 0);
            check(child < 0 && error == EPERM, std::string("no process is made by ") + how + ": " + errorName(child < 0 ? error : 0));
        };
        const long forked = ::fork();
        if (forked == 0)
            ::_exit(0);
        madeNone("fork", forked, errno);
        const long vforked = ::vfork();
        if (vforked == 0)
            ::_exit(0);
        madeNone("vfork", vforked, errno);
        const long cloned = ::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0);
        if (cloned == 0)
            ::_exit(0);
        madeNone("clone", cloned, errno);
#endif
    }
    check(handsOverSharedMemory(sockets[0], sockets[1]), "shared memory goes over the process's own socket");

    // Threads are still made (clone3 refused, the C library falls back to clone).
    // On a thread started inside, with a font map of its own: the CJK face is opened only now.
    double width = 0;
    std::thread([&] { width = chineseWidth(); }).join();
    check(std::abs(width - expected.chineseWidth) < 0.01,
        "Chinese measures " + std::to_string(width) + " as outside, " + std::to_string(expected.chineseWidth));

    // The page engine at work: a page laid out and drawn, a script run.
    web::WebViewDocument page(R"(<body style="margin:0;background:#fff"><h1>校园招聘</h1></body>)", "http://pages.test/",
        std::make_shared<web::WebViewResources>());
    page.layout(320, 100);
    gfx::ImageContext screen({320, 100}, true, 1);
    page.draw(screen.painter(), {0, 0, 320, 100});
    const auto heading = page.textBox("校园招聘");
    check(heading && inkIn(screen.takeImage(), *heading), "the page's heading is drawn");
    // Emoji are read from the colour emoji face beneath the fonts and drawn in its colours.
    web::WebViewDocument emoji(R"(<body style="margin:0;background:#fff"><p style="font-size:32px">👩‍💻</p></body>)",
        "http://pages.test/", std::make_shared<web::WebViewResources>());
    emoji.layout(320, 100);
    gfx::ImageContext emojiScreen({320, 100}, true, 1);
    emoji.draw(emojiScreen.painter(), {0, 0, 320, 100});
    check(colouredIn(emojiScreen.takeImage()) > 100, "the emoji is drawn in colour");
    web::ScriptContext script({}, "http://pages.test/", "", "test");
    check(script.evaluate("JSON.stringify({now: new Date().getTime() > 0})") == R"({"now":true})", "a script runs");

    std::fflush(stderr);
    std::_Exit(failures == 0 ? 0 : 1);
}

// The child is a fresh run of this test (as in UserDefaultsTest), for a sandbox lasts the
// process's life. It has no folder of the harness's, and must not measure Chinese before it is
// confined: the parent hands it the file it may not read and the width Chinese measures outside.
std::string sharedWithTheChild(const char* variable, const std::function<std::string()>& make)
{
    if (const char* value = std::getenv(variable))
        return value;
    const std::string value = make();
    ::setenv(variable, value.c_str(), 1);
    return value;
}

// Confined, the page process still reads the fonts, measures Chinese as the client does (with the
// configuration the page program reads, with a face it opens only then) and hands shared memory
// over its own socket; it reads, writes, connects to, runs and signals nothing else, and makes no
// process.
TEST(PageSandboxTest, ThePageProcessReadsOnlyFontsAndTalksOnlyOverItsOwnSocket)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* outsideVariable = "JOBCLIENT_SANDBOX_OUTSIDE_FILE";
    constexpr const char* widthVariable = "JOBCLIENT_SANDBOX_CHINESE_WIDTH";
    SandboxExpectations expected;
    expected.outsideFile = sharedWithTheChild(outsideVariable, [] {
        const auto file = testing_support::tempDir() / "session";
        std::ofstream(file) << "the user's session";
        return file.string();
    });
    expected.chineseWidth = std::stod(sharedWithTheChild(widthVariable, [] { return std::to_string(chineseWidth()); }));
    ASSERT_GT(expected.chineseWidth, 0);
    expected.landlock = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) > 0;
    unsigned int errnoAction = SECCOMP_RET_ERRNO;
    expected.seccomp = ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &errnoAction) == 0;
    // Found by the parent: the child uses fontconfig first as the page program does.
    expected.fontFile = sharedWithTheChild("JOBCLIENT_SANDBOX_FONT_FILE", cjkFontFile);
    ASSERT_FALSE(expected.fontFile.empty()) << "fontconfig knows the CJK face";

    EXPECT_EXIT(runConfinedPageProcess(expected), testing::ExitedWithCode(0), "");
    for (const char* variable : {outsideVariable, widthVariable, "JOBCLIENT_SANDBOX_FONT_FILE"})
        ::unsetenv(variable);
    if (!expected.landlock)
        GTEST_SKIP() << "this kernel offers no Landlock: what stays closed to the page was not checked";
}

// The page program reads fontconfig's configuration itself, skipping what only lists the files
// not in use: it finds the same fonts, drawn the same, as FcInit() would, and gives the sandbox
// the same files and folders to open.
TEST(PageSandboxTest, ThePageProgramsFontConfigurationIsFcInits)
{
    FcConfig* page = web::readFontConfiguration();
    ASSERT_NE(page, nullptr);
    FcConfig* reference = FcInitLoadConfigAndFonts();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(listed(FcConfigGetConfigFiles(page)), listed(FcConfigGetConfigFiles(reference)));
    EXPECT_EQ(listed(FcConfigGetFontDirs(page)), listed(FcConfigGetFontDirs(reference)));
    EXPECT_EQ(listed(FcConfigGetCacheDirs(page)), listed(FcConfigGetCacheDirs(reference)));
    // As the web view asks (a page's family first, then the Latin and the Chinese face), and as
    // pages name fonts: aliases, generic families, a face with no bold or italic of its own, a
    // language, a family that is not installed.
    for (const std::string request : {"Georgia,Nimbus Sans,WenQuanYi Micro Hei:weight=200", "Helvetica",
             "Arial:bold", "serif:italic", "monospace", "sans-serif:lang=zh-cn", "WenQuanYi Micro Hei:bold:slant=100",
             "Not A Font,emoji"}) {
        const auto found = fontsFound(page, request);
        const auto expected = fontsFound(reference, request);
        ASSERT_FALSE(expected.empty()) << request;
        const auto differs = std::mismatch(found.begin(), found.end(), expected.begin(), expected.end());
        EXPECT_TRUE(differs.first == found.end() && differs.second == expected.end())
            << request << ": font " << (differs.first - found.begin()) << " is\n"
            << (differs.first == found.end() ? "(none)" : *differs.first) << "\nwhere FcInit finds\n"
            << (differs.second == expected.end() ? "(none)" : *differs.second);
    }
    FcConfigDestroy(reference);
    FcConfigDestroy(page);
}

} // namespace
