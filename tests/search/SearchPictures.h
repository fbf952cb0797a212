#pragma once

#include "platform/foundation/FileManager.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

// Puts the job rows' and the filter bar's pictures into the test's package.
inline void copySearchPictures()
{
    const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
    auto& files = fnd::FileManager::defaultManager();
    for (const char* name : { "laber1.png", "laber2.png", "laber3.png" })
        files.copyItem(resources / name, testing_support::packageDir() / name);
    for (const auto& entry : std::filesystem::directory_iterator(resources / "search"))
        files.copyItem(entry.path(), testing_support::packageDir() / entry.path().filename());
}
