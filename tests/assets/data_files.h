// What the data-set tests share: the generated files' place, a plain byte reader, and a second
// run of the data generator to show that it writes the same bytes every time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <unistd.h>

namespace data_files {

using Bytes = std::vector<std::uint8_t>;

inline std::string dataFile(const std::string& name) {
    return std::string(PELLOID_DATA_DIR) + "/" + name;
}

inline bool readBytes(const std::string& path, Bytes& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    out.clear();
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        out.insert(out.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return true;
}

// The data generator the build used, beside the data folder.
inline std::filesystem::path generatorPath() {
    return std::filesystem::path(PELLOID_DATA_DIR).parent_path() / "tools" / "assetgen" /
           "pelloid-assetgen";
}

// Runs the generator once more into a fresh folder `tag` under the tests' temporary folder and
// returns that folder. A missing source only stops the generator's later steps, so each caller
// compares the files it owns.
inline std::filesystem::path generateAgain(const std::string& tag) {
    namespace fs = std::filesystem;
    // Built with append: GCC 12 at -O3 warns falsely (-Wrestrict) on chains of string operator+.
    std::string folder = "pelloid-";
    folder.append(tag).append("-").append(std::to_string(getpid()));
    const fs::path out = fs::path(::testing::TempDir()) / folder;
    fs::remove_all(out);
    fs::create_directories(out);
    std::string command = "'";
    command.append(generatorPath().string()).append("' --assets '").append(PELLOID_SOURCE_DIR);
    command.append("/assets' --out '").append(out.string()).append("' > /dev/null 2>&1");
    (void)std::system(command.c_str());
    return out;
}

// Each named file of a second run equals the build's.
inline void expectSameAsBuilt(const std::filesystem::path& again,
                              const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Bytes second, built;
        ASSERT_TRUE(readBytes((again / name).string(), second)) << name;
        ASSERT_TRUE(readBytes(dataFile(name), built)) << name;
        EXPECT_TRUE(second == built) << name << " differs from the build's";
    }
}

} // namespace data_files
