#include <gtest/gtest.h>

namespace testing_support {
void installPerTestEnvironment();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing_support::installPerTestEnvironment();
    return RUN_ALL_TESTS();
}
