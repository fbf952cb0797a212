#pragma once

#include "tests/web/ScreenFixture.h"

#include <filesystem>

// Assessment screens with the packaged question sheets and the pictures they show in place.
class AssessmentFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        for (const char* folder : { "assessment", "campus" })
            std::filesystem::copy(resources / folder, testing_support::packageDir() / folder);
    }
};
