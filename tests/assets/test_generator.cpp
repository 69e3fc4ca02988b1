// The data generator's determinism: a second run writes every file of the data set, pictures,
// banks, icons, sounds, songs and boards alike, byte for byte as the build's run did, and no
// file the build's run did not.
#include "data_files.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace generator_test {
namespace {

namespace fs = std::filesystem;

// Every file under a folder, by its path inside it; the build's stamp is no file of the set.
std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && name != ".generated" && name != ".complete") {
            names.insert(name);
        }
    }
    return names;
}

TEST(DataGenerator, WritesEveryFileTheSameOnEveryRun) {
    if (!fs::exists(data_files::generatorPath())) {
        GTEST_SKIP() << "no generator at " << data_files::generatorPath();
    }
    const fs::path again = data_files::generatedAgain();
    const std::set<std::string> built = filesUnder(PELLOID_DATA_DIR);
    ASSERT_GE(built.size(), 49u) << "the build wrote the whole data set";
    EXPECT_EQ(filesUnder(again), built) << "the second run writes the same files";
    data_files::expectSameAsBuilt(again, std::vector<std::string>(built.begin(), built.end()));
}

} // namespace
} // namespace generator_test
