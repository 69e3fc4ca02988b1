// The tests' entry point: every test process gets a temporary directory of its own (the
// tests run in parallel, each in its own process, and many write files under TempDir()).
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    // A directory handed down (a death test's re-run of this binary) is kept.
    char pattern[] = "/tmp/pelloid-test-XXXXXX";
    const char* dir = std::getenv("TEST_TMPDIR") == nullptr ? mkdtemp(pattern) : nullptr;
    if (dir != nullptr) {
        setenv("TEST_TMPDIR", (std::string(dir) + "/").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (dir != nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return result;
}
