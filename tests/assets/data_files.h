// What the data-set tests share: the generated files' place, a plain byte reader, and one second
// run of the data generator to show that it writes the same bytes every time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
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

// The generator's second run, shared by every determinism test: the first test to need it runs
// the generator into "data-again" beside the build's data folder, holding a lock, and the others
// (ctest runs each test as its own process, side by side) wait for it and read the same folder.
// The run is kept until the build writes its data set again, so the build's run and this one
// are always two separate runs of the same generator on the same sources. A missing source only
// stops the generator's later steps, so each caller compares the files it owns.
inline std::filesystem::path generatedAgain() {
    namespace fs = std::filesystem;
    const fs::path out = fs::path(PELLOID_DATA_DIR).parent_path() / "data-again";
    const fs::path stamp = out / ".complete";
    const fs::path built = fs::path(PELLOID_DATA_DIR) / ".generated";
    const std::string lockPath = out.string() + ".lock";
    const int lock = open(lockPath.c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) {
        flock(lock, LOCK_EX);
    }
    std::error_code error;
    const bool current = fs::exists(stamp, error) && fs::exists(built, error) &&
                         fs::last_write_time(stamp, error) >= fs::last_write_time(built, error);
    if (!current) {
        fs::remove_all(out, error);
        fs::create_directories(out, error);
        std::string command = "'";
        command.append(generatorPath().string()).append("' --assets '").append(PELLOID_SOURCE_DIR);
        command.append("/assets' --out '").append(out.string()).append("' > /dev/null 2>&1");
        (void)std::system(command.c_str());
        std::FILE* f = std::fopen(stamp.string().c_str(), "w");
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    if (lock >= 0) {
        flock(lock, LOCK_UN);
        close(lock);
    }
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
