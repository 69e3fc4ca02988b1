// Whole-file reading.
#include "services/file_reading.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(Files, ReadWholeFileFallsBackToTheParent) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps test processes running at the same time from
    // sharing one tree.
    const fs::path root = fs::temp_directory_path() / ("pelloid-files-" + std::to_string(getpid()));
    fs::create_directories(root / "work");
    {
        std::FILE* f = std::fopen((root / "up.dat").c_str(), "wb");
        std::fputs("parent", f);
        std::fclose(f);
    }
    const fs::path before = fs::current_path();
    // Working from root/work, which holds no up.dat, so reading the six bytes of "parent" shows
    // readWholeFile also looks one directory up.
    fs::current_path(root / "work");
    std::uint32_t size = 0;
    std::uint8_t* data = readWholeFile("up.dat", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "parent");
    delete[] data;
    // A name absent from both directories gives nullptr.
    EXPECT_EQ(readWholeFile("missing.dat"), nullptr);
    fs::current_path(before);
    fs::remove_all(root);
}

} // namespace
