#pragma once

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
// not be.
pid_t spawnPageProgram(const std::string& program, const std::vector<std::string>& options, const std::vector<int>& placed);

// How a process ended, in a few words, from its wait status.
std::string describeEnd(int status);

} // namespace web
