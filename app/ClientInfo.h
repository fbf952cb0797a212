#pragma once

#include <string>

// The program's own name and version, as shown by `jobclient --version`.
std::string clientVersionText();
