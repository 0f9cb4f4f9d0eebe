/*
 * Points resource loading at the shipped assets, then runs the tests.
 */
#include <gtest/gtest.h>

#include "platform/resources/Resources.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
    return RUN_ALL_TESTS();
}
