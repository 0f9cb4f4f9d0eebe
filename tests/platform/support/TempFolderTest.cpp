/*
 * Checks that a TempFolder gives a new empty directory named after the running test and removes it
 * when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(TempFolderTest, EachIsNewAndEmptyAndGoesWithAllItHoldsEvenReadOnlyFolders) {
    fs::path kept;
    {
        testsupport::TempFolder a, b;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(fs::is_directory(a.Path()) && fs::is_empty(a.Path()));
        EXPECT_NE(a.Path().filename().string().find("TempFolderTest.EachIsNew"), std::string::npos);
        fs::create_directories(a / "saves" / "inner");
        std::ofstream(a / "saves" / "inner" / "Level.json") << "{}";
        // Without write permission on "saves", "inner" cannot be removed from it until the
        // permission is restored.
        fs::permissions(a / "saves", fs::perms::owner_read | fs::perms::owner_exec);
        kept = a.Path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
