#pragma once

#include "platform/web/ZygoteRequest.h"
#include "platform/web/engine/PageSandbox.h"

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace web {


// Starts a process as fork() does, a copy of the caller with its one thread, and with the C
// library's record of the thread's id made right for the copy, as fork() makes it. As the
// caller's parent's child when `asSibling`, so that the process that asked the caller for it
// keeps it as its own (waits for it, kills it, reads it while its pid is held). The caller's
// pid in the copy is 0; -1 with errno when none could be made (EAGAIN: the caller has more than
// one thread; ENOTSUP: the C library's record of the id was not found, by a fork() at the first
// call).
pid_t copyProcess(bool asSibling);

// Whether the process runs one thread only.
bool singleThreaded();
// Waits, at most `bound`, until it runs one thread only: a library's thread that ends on its own
// (Pango reads fontconfig on one) may not have ended yet on a busy machine. Whether it does.
bool becomesSingleThreaded(std::chrono::milliseconds bound);

// The zygote's name as the system shows it.
constexpr const char* kZygoteName = "page-zygote";

// Serves the client's requests on `control` as a zygote: returns in each page process it forks,
// with the descriptors where a started page program has them (channel 3, frame 4, nothing else
// open), in a group of its own, dying with the client and within `addressSpace` (0: unbounded).
// Never returns in the zygote, which ends when the client closes its end.
std::optional<PageProgramStart> serveAsZygote(int control, pid_t client, long long addressSpace);

} // namespace web
