// The data generator's determinism: a second run writes every file of the data set, pictures,
// banks, icons, sounds, songs and boards alike, byte for byte as the build's run did.
#include "data_files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace generator_test {
namespace {

namespace fs = std::filesystem;

// Every file the generator wrote under a folder, by its path inside it (its own stamp and the
// lock files of the runs that read the data set are none of them).
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            names.push_back(name);
        }
    }
    return names;
}

TEST(DataGenerator, WritesEveryFileTheSameOnEveryRun) {
    if (!fs::exists(data_files::generatorPath())) {
        GTEST_SKIP() << "no generator at " << data_files::generatorPath();
    }
    const fs::path again = data_files::generatedAgain();
    const std::vector<std::string> written = filesUnder(again);
    ASSERT_GE(written.size(), 49u) << "the second run wrote the whole data set";
    data_files::expectSameAsBuilt(again, written);
}

} // namespace
} // namespace generator_test
