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
// not be. `zygote`: started as the zygote, the dynamic linker binding every function it calls as
// it starts (its copies would each bind anew what they call, on their first page), and in a
// session of its own, which whatever it makes shares: the client knows its copies by it.
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed,
    bool zygote = false);

// A process is held by a pidfd from the moment the client knows it, never by its number: a
// number may be another process's once the process is reaped, a descriptor never is.

// Whether a number may name a process the client holds at all: never pid 1 or below (0 and -1
// signal groups and every process), the client itself, or a zygote it runs.
bool pidTakeable(pid_t pid);
// A pidfd of `pid` when it is the client's own child, not yet reaped (so that the number cannot
// have been given to another process meanwhile), takeable and not held already; -1 otherwise.
// Held from then on until awaitHeld() reaps it.
int holdChild(pid_t pid);
// The process `pid`, held, is a zygote: refused as a page process from now on, and what it makes
// (its session's processes) is reaped by the client whatever it answers.
void noteZygote(pid_t pid);
// Sends SIGKILL to the group `leader` leads. REQUIRES: `leader` held (holdChild) and not reaped:
// its number, and so its group's, is still its own. False when it is not, or not takeable.
bool killHeldGroup(pid_t leader);
// Reaps every zygote's process that the client does not hold and has ended, and ends those of a
// zygote that has ended (no answer can name them any more): a zygote that makes children it
// does not name, or dies before it names one, leaves no zombie. Any thread.
void reapStrays();
// Whether the process held by `pidfd` has not yet exited.
bool heldAlive(int pidfd);
// Sends `signal` to the process held by `pidfd`; false when it has exited, or is no longer held.
bool signalHeld(int pidfd, int signal);
// Gives back, from the calling thread, the memory of the process held by `pidfd` once it was sent
// SIGKILL: its own last thread would give it back otherwise, and one of the lowest priority may
// wait seconds on a busy machine before it runs again. False when there was nothing to give back.
bool releaseHeldMemory(int pidfd);
// Waits for the end of the process held by `pidfd`, and reaps it unless `keep` (it is no longer
// held then); false when it is no child of the client's.
bool awaitHeld(int pidfd, siginfo_t& info, bool keep = false);

// How a process ended, in a few words, from what its reap told.
std::string describeEnd(const siginfo_t& info);

} // namespace web
