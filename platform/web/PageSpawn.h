#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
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
// it starts (its copies would each bind anew what they call, on their first page): what it makes
// is in its group, or bears its name, and so the client knows its copies. Every one stays in the
// client's session. The process is the client's own from its start until it is held (holdChild)
// or abandoned (abandonSpawn): no look for strays takes it meanwhile.
// When it could not be started, errno says why.
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed,
    bool zygote = false);
// Kills and reaps a process spawnPageProgram() started that could not be held.
void abandonSpawn(pid_t pid);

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
// (its group's processes, and what leaves it bearing its name) is reaped by the client whatever it
// answers.
void noteZygote(pid_t pid);
// Sends SIGKILL to the group `leader` leads. REQUIRES: `leader` held (holdChild) and not reaped:
// its number, and so its group's, is still its own. False when it is not, or not takeable (a
// zygote's is not: see killZygoteGroup).
bool killHeldGroup(pid_t leader);
// Sends SIGKILL to the zygote `zygote` and its group, which it leads: what it forked of its own that
// stayed there goes with it (its copies have groups of their own). REQUIRES: held,
// noted as a zygote (noteZygote) and not reaped. False otherwise.
bool killZygoteGroup(pid_t zygote);
// A descriptor that turns readable (an eventfd: read its 8 bytes to wait again) once a child of the
// client's has ended, whoever reaps it: SIGCHLD is heard from the first call on, by a handler
// that keeps the one installed before it and calls it. -1 when it cannot be heard (SIGCHLD is
// ignored, or ended children are not kept, so the system leaves no zombie). The caller owns it.
// Any thread.
int childEndsDescriptor();
// Reaps the page layer's strays that have ended, and ends those that no answer can name any more:
// a zygote that makes children it does not name, or dies before it names one, leaves no zombie.
// A stray is a child of the client's that it neither holds nor has just started itself
// (spawnPageProgram, until held), that started after the client's first zygote (an older one, as
// a shell's child that the client inherited, was made by no zygote), that is not a zygote, that does not bear the client's own name,
// and that a zygote made: one in a zygote's group; or one that leads a group or a session of its
// own (as a copy takes a group of its own, or calls setsid()) and bears a zygote's name (the name
// its program was started with, or the one it had at its end). The client's own children (a test
// program's forks) bear the client's name: they are never taken. A live stray is killed once its zygote has ended; one
// known by its name alone, once every zygote running started after it. Reads the client's threads'
// lists of children; once for each zygote ended, reads them again until two reads agree (a read
// may skip a child as another leaves). What it read is acted on under the lock a hold takes, and
// only through a pidfd taken while the number names an unreaped child of the client's, on that
// process's own facts read again then: a child reaped meanwhile, whose number may be another
// process's, is let be. True when it killed one whose end is to be reaped by another look. Any
// thread.
bool reapStrays();
// As the client ends: every stray by the same rule, whatever may still name it and wherever it
// went (a group or a session of its own), is killed, every child of the client's looked at (its
// threads' lists read until two reads agree: a stray is always a child of the client's, and no
// other process is read); what was killed is waited for, `bound` at most, and reaped.
void endStrays(std::chrono::milliseconds bound);
// Called by each look for strays once it has read /proc and before it acts on what it read,
// outside its lock; for tests that change a child meanwhile. Empty: nothing is called.
void setStrayLookRead(std::function<void()> hook);
// Called by each read of the client's children once it has read the list of `thread`, before the
// next thread's; for tests that move a child between lists meanwhile. Empty: nothing is called.
void setChildrenListRead(std::function<void(pid_t thread)> hook);
// How many looks for strays were made; for tests that show none is made at rest.
std::size_t strayLooksMade();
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
