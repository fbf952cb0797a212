#pragma once

#include "platform/foundation/Value.h"

#include <string>

// Lays the application package files the client reads at start into the current test's
// package folder: "config.json" with test settings and "Info.plist".
namespace testing_support {

inline constexpr const char* kTestCipherKey = "0123456789abcdefghijklmnopqrstuv";

// `overrides` replaces or adds config keys (for example {"serviceRoot": loopback URL}).
void writeClientPackage(const fnd::Value& overrides = fnd::Value::object());

} // namespace testing_support
