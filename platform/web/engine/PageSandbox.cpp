#include "platform/web/engine/PageSandbox.h"

#include "platform/web/engine/PageZygote.h"

#include <fontconfig/fontconfig.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JC_PAGE_SANDBOX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define JC_PAGE_SANDBOX_SANITIZED 1
#endif
#endif

namespace web {

namespace {

// The sanitizers read /proc/self (maps, threads) while the program runs; on a report they run
// llvm-symbolizer (from /usr) on the program's own file, and LeakSanitizer stops the threads
// with ptrace at exit. Their builds allow those, and say so in the report.
#ifdef JC_PAGE_SANDBOX_SANITIZED
constexpr bool sandboxUnderSanitizer = true;
#else
constexpr bool sandboxUnderSanitizer = false;
#endif

void addSandboxNote(SandboxReport& report, const std::string& note)
{
    if (!report.note.empty())
        report.note += "; ";
    report.note += note;
}

std::string errnoText()
{
    return std::strerror(errno);
}

// Landlock's rights and fields after ABI 2, which Debian 12's kernel headers do not know yet,
// numbered as the kernel numbers them.
constexpr std::uint64_t landlockFsTruncate = 1ULL << 14; // ABI 3
constexpr std::uint64_t landlockFsIoctlDev = 1ULL << 15; // ABI 5
constexpr std::uint64_t landlockNetBindTcp = 1ULL << 0; // ABI 4
constexpr std::uint64_t landlockNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t landlockScopeAbstractUnixSocket = 1ULL << 0; // ABI 6
constexpr std::uint64_t landlockScopeSignal = 1ULL << 1;
constexpr std::uint32_t landlockRestrictSelfTsync = 1U << 3; // ABI 8

// The ruleset's attributes as ABI 6 lays them out. An older kernel takes the longer struct as
// long as the fields it does not know are zero.
struct LandlockRulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

// Every file right the ABI knows: handled, so refused unless a rule allows it. ABI 1 knows
// those up to making a symbolic link.
std::uint64_t landlockFsRights(long abi)
{
    std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= landlockFsTruncate;
    if (abi >= 5)
        rights |= landlockFsIoctlDev;
    return rights;
}

void appendFontconfigList(FcStrList* list, std::vector<std::string>& paths)
{
    if (!list)
        return;
    while (const FcChar8* path = FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

std::vector<std::string> pageReadablePaths()
{
    std::vector<std::string> paths {"/usr/share/fonts", "/usr/local/share/fonts", "/etc/fonts", "/var/cache/fontconfig",
        // What the loader and the C library open while the program runs: libraries loaded late
        // (character set converters among them) and the loader's cache, locales and their
        // messages, time zones, the overcommit mode the allocator asks for.
        "/usr/lib", "/lib", "/etc/ld.so.cache", "/usr/share/locale", "/usr/share/zoneinfo", "/etc/localtime",
        "/proc/sys/vm/overcommit_memory"};
    if (const char* home = std::getenv("HOME"); home && *home)
        for (const char* below : {"/.cache/fontconfig", "/.fonts", "/.local/share/fonts"})
            paths.push_back(home + std::string(below));
    // Configuration files are listed as fontconfig read them: through conf.d's links, whose
    // targets the rules below land on.
    appendFontconfigList(FcConfigGetFontDirs(nullptr), paths);
    appendFontconfigList(FcConfigGetCacheDirs(nullptr), paths);
    appendFontconfigList(FcConfigGetConfigFiles(nullptr), paths);
    if (sandboxUnderSanitizer) {
        paths.insert(paths.end(), {"/proc", "/usr"});
        std::error_code error;
        if (auto program = std::filesystem::read_symlink("/proc/self/exe", error); !error)
            paths.push_back(program.string());
    }
    return paths;
}

// A font folder set in a user's configuration as their home, or above it, would open all of it.
bool holdsHome(const std::string& path)
{
    const char* home = std::getenv("HOME");
    const std::string below = (home ? std::string(home) : std::string()) + "/";
    return below.starts_with(path.ends_with('/') ? path : path + "/");
}

// Reading beneath a folder (its files and listings) or of one file; a path that is missing,
// not absolute or holds the home is left out.
void allowReadingBeneath(int ruleset, const std::string& path, std::uint64_t handled)
{
    if (!path.starts_with('/') || holdsHome(path))
        return;
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return;
    std::uint64_t rights = LANDLOCK_ACCESS_FS_READ_FILE;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        rights |= LANDLOCK_ACCESS_FS_READ_DIR;
    if (sandboxUnderSanitizer)
        rights |= LANDLOCK_ACCESS_FS_EXECUTE;
    landlock_path_beneath_attr rule {.allowed_access = rights & handled, .parent_fd = fd};
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
}

int otherThreadCount()
{
    int threads = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/task", error), end; !error && entry != end;
         entry.increment(error))
        ++threads;
    return threads > 1 ? threads - 1 : 0;
}

void enterLandlock(SandboxReport& report)
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        addSandboxNote(report, errno == EOPNOTSUPP ? "Landlock: turned off in this kernel" : "Landlock: not in this kernel");
        return;
    }
    report.landlockAbi = static_cast<int>(abi);
    // No rule allows TCP, signals or abstract sockets: handled is refused.
    const LandlockRulesetAttributes attributes {
        .handledAccessFs = landlockFsRights(abi),
        .handledAccessNet = abi >= 4 ? landlockNetBindTcp | landlockNetConnectTcp : 0,
        .scoped = abi >= 6 ? landlockScopeAbstractUnixSocket | landlockScopeSignal : 0,
    };
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        addSandboxNote(report, "Landlock: no ruleset: " + errnoText());
        return;
    }
    for (const auto& path : pageReadablePaths())
        allowReadingBeneath(ruleset, path, attributes.handledAccessFs);
    std::uint32_t flags = 0;
    if (abi >= 8)
        flags |= landlockRestrictSelfTsync;
    else if (const int others = otherThreadCount(); others > 0)
        addSandboxNote(report, "Landlock: " + std::to_string(others)
                + " thread(s) already running stay outside it (before ABI 8 it confines only the caller)");
    report.landlock = ::syscall(SYS_landlock_restrict_self, ruleset, flags) == 0;
    if (!report.landlock && flags != 0) {
        addSandboxNote(report, "Landlock: not entered for every thread (" + errnoText() + "), only for the caller");
        report.landlock = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    }
    if (!report.landlock)
        addSandboxNote(report, "Landlock: not entered: " + errnoText());
    ::close(ruleset);
}

#if defined(__x86_64__) || defined(__aarch64__)

#if defined(__x86_64__)
constexpr std::uint32_t seccompAuditArch = AUDIT_ARCH_X86_64;
#else
constexpr std::uint32_t seccompAuditArch = AUDIT_ARCH_AARCH64;
#endif

std::vector<long> seccompRefusedCalls()
{
    std::vector<long> calls {SYS_socket, SYS_socketpair, SYS_connect, SYS_bind, SYS_listen, SYS_accept, SYS_accept4,
        SYS_process_vm_readv, SYS_process_vm_writev,
        // io_uring makes, connects and binds sockets by operations of its own, past this filter.
        SYS_io_uring_setup, SYS_io_uring_enter, SYS_io_uring_register,
        // The kernel's keyrings hold the user's keys.
        SYS_keyctl, SYS_add_key, SYS_request_key};
    if (!sandboxUnderSanitizer) {
        calls.insert(calls.end(), {SYS_execve, SYS_execveat, SYS_ptrace});
#if defined(SYS_fork)
        // A child would hold the channel open past the page's end, and outlive the client.
        calls.insert(calls.end(), {SYS_fork, SYS_vfork});
#endif
    }
    return calls;
}

sock_filter bpfStatement(std::uint16_t code, std::uint32_t value)
{
    return {code, 0, 0, value};
}

sock_filter bpfJump(std::uint16_t code, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse)
{
    return {code, ifTrue, ifFalse, value};
}

void enterSeccomp(SandboxReport& report)
{
    // EPERM rather than death: a library that tries fails as it would without a network.
    const std::uint32_t refuse = SECCOMP_RET_ERRNO | EPERM;
    std::vector<sock_filter> filter {
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, seccompAuditArch, 1, 0),
        bpfStatement(BPF_RET | BPF_K, refuse),
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each test skips the refusal after it unless it holds.
    auto refuseWhen = [&](std::uint16_t test, std::uint32_t value) {
        filter.push_back(bpfJump(BPF_JMP | test | BPF_K, value, 0, 1));
        filter.push_back(bpfStatement(BPF_RET | BPF_K, refuse));
    };
#if defined(__x86_64__)
    // x32 calls come with this architecture's mark and numbers of their own.
    refuseWhen(BPF_JGE, __X32_SYSCALL_BIT);
#endif
    for (const long call : seccompRefusedCalls())
        refuseWhen(BPF_JEQ, static_cast<std::uint32_t>(call));
    // clone3's flags are in memory, out of the filter's sight: unknown to the kernel as far as
    // the C library can tell, which then makes its threads with clone.
    filter.push_back(bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1));
    filter.push_back(bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    if (!sandboxUnderSanitizer) {
        // clone makes threads, never processes (the sanitizers' own helpers are processes).
        filter.push_back(bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 3));
        filter.push_back(bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
        filter.push_back(bpfJump(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0));
        filter.push_back(bpfStatement(BPF_RET | BPF_K, refuse));
    }
    filter.push_back(bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));

    const sock_fprog program {.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
    // Every thread, those fontconfig or Pango may have started included; a thread that cannot
    // take the filter is named by its id.
    const long result = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program);
    report.seccomp = result == 0;
    if (result != 0)
        addSandboxNote(report, "seccomp: not entered: " + (result > 0 ? "thread " + std::to_string(result) : errnoText()));
}

#else

void enterSeccomp(SandboxReport& report)
{
    addSandboxNote(report, "seccomp: no system call list for this architecture");
}

#endif

} // namespace

FcConfig* readFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    bool read = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (read) {
        FcStrList* caches = FcConfigGetCacheDirs(config);
        read = caches && FcStrListNext(caches);
        if (caches)
            FcStrListDone(caches);
    }
    if (!read || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool loadFontConfiguration()
{
    FcConfig* config = readFontConfiguration();
    if (!config)
        return FcInit();
    // The current configuration holds a reference of its own.
    const bool current = FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    return current || FcInit();
}

SandboxReport enterPageSandbox()
{
    SandboxReport report;
    // Landlock and seccomp ask it of a process without CAP_SYS_ADMIN.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        addSandboxNote(report, "no_new_privs: " + errnoText());
    enterLandlock(report);
    enterSeccomp(report);
    if (sandboxUnderSanitizer)
        addSandboxNote(report, "sanitizer build: /proc and /usr readable, programs, processes and ptrace allowed");
    return report;
}

namespace {

// The text after `name=`; null when the option is not given.
const char* optionText(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=')
            return argv[i] + name.size() + 1;
    }
    return nullptr;
}

long long optionValue(int argc, char** argv, std::string_view name)
{
    const char* text = optionText(argc, argv, name);
    return text ? std::atoll(text) : -1;
}

// A number of pixels a point; 0 when it is not given or no number.
double scaleValue(int argc, char** argv, std::string_view name)
{
    const char* text = optionText(argc, argv, name);
    const double value = text ? std::strtod(text, nullptr) : 0;
    return std::isfinite(value) ? value : 0;
}

bool hasFlag(int argc, char** argv, std::string_view name)
{
    return std::any_of(argv + 1, argv + argc, [name](const char* argument) { return name == argument; });
}

} // namespace

bool endWithClient(long long client)
{
    // Ends with the client, even when the client ends without a word.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return client <= 0 || ::getppid() == client;
}

void boundAddressSpace(long long bytes)
{
    if (bytes <= 0)
        return;
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(RLIMIT_AS, &limit);
}

std::optional<PageProgramStart> startPageProgram(int argc, char** argv, int& exitCode,
    const std::function<void(const Preparation&)>& prepare)
{
    const long long channel = optionValue(argc, argv, "--channel");
    const long long parent = optionValue(argc, argv, "--parent");
    const long long addressSpace = optionValue(argc, argv, "--address-space");
    const long long frame = optionValue(argc, argv, "--frame");
    const long long zygote = optionValue(argc, argv, "--zygote");
    if (channel < 0 && zygote < 0) {
        exitCode = 2;
        return std::nullopt;
    }
    if (!endWithClient(parent)) {
        exitCode = 0;
        return std::nullopt;
    }
    // The zygote itself has no bound: what it holds is shared with every page process it forks,
    // and each is bounded as it starts.
    if (zygote >= 0) {
        if (prepare)
            prepare(Preparation{hasFlag(argc, argv, "--ahead"), std::clamp(scaleValue(argc, argv, "--draw-ahead"), 0.0, 4.0)});
        return serveAsZygote(static_cast<int>(zygote), ::getppid(), addressSpace);
    }
    boundAddressSpace(addressSpace);
    if (prepare)
        prepare(Preparation{});
    return PageProgramStart{static_cast<int>(channel), static_cast<int>(frame)};
}

} // namespace web
