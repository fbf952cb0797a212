#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace web {

// What the page program's environment keeps of the client's: what fonts, text and the sanitizers
// read. The client's settings (its service, keys and secrets may come from the environment) stay.
std::vector<std::string> pageEnvironment();

// The option that names the client to the page program, which ends with it.
std::string parentArgument();

// Starts `program` as every page program is started: with `options`, the environment without the
// client's settings, `placed` at descriptors 3 and up and nothing else of the client's, nothing
// typed to it, its signals as a new program has them, and a group of its own. -1 when it could
// not be. `bindsNow`: the dynamic linker binds every function it calls as it starts (a zygote,
// whose copies would each bind anew what they call, on their first page).
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed,
    bool bindsNow = false);

// A process is held by a pidfd from the moment the client knows it, never by its number: a
// number may be another process's once the process is reaped, a descriptor never is.

// A pidfd of `pid` when it is the client's own child and not yet reaped (so that the number
// cannot have been given to another process meanwhile); -1 otherwise.
int holdChild(pid_t pid);
// Whether the process held by `pidfd` has not yet exited.
bool heldAlive(int pidfd);
// Sends `signal` to the process held by `pidfd`; false when it has exited, or is no longer held.
bool signalHeld(int pidfd, int signal);
// Gives back, from the calling thread, the memory of the process held by `pidfd` once it was sent
// SIGKILL: its own last thread would give it back otherwise, and one of the lowest priority may
// wait seconds on a busy machine before it runs again. False when there was nothing to give back.
bool releaseHeldMemory(int pidfd);
// Waits for the end of the process held by `pidfd`, and reaps it unless `keep`; false when it is
// no child of the client's.
bool awaitHeld(int pidfd, siginfo_t& info, bool keep = false);

// How a process ended, in a few words, from what its reap told.
std::string describeEnd(const siginfo_t& info);

} // namespace web
