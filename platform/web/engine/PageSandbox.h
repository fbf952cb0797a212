#pragma once

#include <fontconfig/fontconfig.h>

#include <functional>
#include <optional>
#include <string>

namespace web {

// What the client started a page program with: its end of the channel and the frame it lent
// (-1 when none).
struct PageProgramStart {
    int channel = -1;
    int frame = -1;
};

// How the client asked a zygote to prepare: ahead of any page, at the lowest priority (--ahead),
// and drawing ahead the glyphs of every process it forks at `drawScale` pixels a point
// (--draw-ahead=SCALE; 0: none).
struct Preparation {
    bool ahead = false;
    double drawScale = 0;
};

// Reads the client's options (--channel, --frame, --parent, --address-space) and takes the bounds
// they set: the program dies with the client and keeps within the address space asked, and
// `prepare` runs before anything of a page. Started as a zygote (--zygote=FD, see PageZygote.h),
// it prepares once, as the client asked, and returns in each page process it forks. Nothing when
// it should end at once, with `exitCode` (2: no channel; 0: the client is already gone).
std::optional<PageProgramStart> startPageProgram(int argc, char** argv, int& exitCode,
    const std::function<void(const Preparation&)>& prepare = {});

// Has the process killed as its parent ends; false when its parent is already not `client`
// (any parent will do when `client` is 0 or less).
bool endWithClient(long long client);
// Bounds the process's address space at `bytes` (none when 0 or less).
void boundAddressSpace(long long bytes);

// fontconfig's configuration and its fonts (their caches read), as FcInitLoadConfigAndFonts()
// makes them but without the descriptions of the configuration files not in use (what
// fc-conflist lists), which that reads too and no page needs. Null when it cannot be read (no
// file, or one that names no cache folder, which FcInit() mends); the caller owns the result.
FcConfig* readFontConfiguration();

// Makes readFontConfiguration()'s configuration fontconfig's current one, where Pango and
// enterPageSandbox() find it, or FcInit()'s when that has none. False when neither could be read.
// REQUIRES: called before anything else uses fontconfig, Pango included.
bool loadFontConfiguration();

// What enterPageSandbox() could put in place on this machine.
struct SandboxReport {
    // Files: read-only beneath the fonts, fontconfig's folders and what the loader and the C
    // library read; nothing written anywhere. From ABI 4 no TCP either, from 6 no signal and no
    // abstract socket reaches outside the process.
    bool landlock = false;
    // The kernel's Landlock ABI version, 0 when it offers none.
    int landlockAbi = 0;
    // Sockets (making, connecting, binding, accepting), io_uring, programs, new processes (fork,
    // vfork, clone without CLONE_THREAD), tracing, other processes' memory and the kernel's
    // keyrings are refused with EPERM; clone3 fails with ENOSYS, so that threads are made with
    // clone. The sockets the process already holds keep working.
    bool seccomp = false;
    // What was skipped or weakened, and why; empty when everything is in place.
    std::string note;
};

// Confines the page process for the rest of its life: once it returns, pages may read the
// fonts and nothing else of the user's, and may talk only over the sockets already open.
// Never fails the program: a mechanism the kernel lacks is skipped and the report says so.
// REQUIRES: called once, after fontconfig and Pango are initialised (fontconfig is asked for
// its folders), before any page is read; best with no other thread running: seccomp takes in
// every thread, but before Landlock ABI 8 Landlock only the caller and the threads it starts
// afterwards (the note counts the others).
SandboxReport enterPageSandbox();

} // namespace web
