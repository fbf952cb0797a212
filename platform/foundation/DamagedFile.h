#pragma once

#include <filesystem>
#include <optional>

namespace fnd {

// Moves a damaged file or folder out of the way under a new name beside it
// ("<name>.damaged", then "<name>.damaged-2", ...), so that a store can start again without
// losing what was there. Never deletes. Returns the new path; nothing when `path` is missing
// or could not be moved. Tells standard error once for each move: `what` names the store.
std::optional<std::filesystem::path> setAsideDamaged(const std::filesystem::path& path, const char* what);

} // namespace fnd
