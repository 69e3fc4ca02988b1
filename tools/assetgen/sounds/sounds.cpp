// The 26 sound effects: every recipe in assets/sounds is synthesised and written as a WAV file.
#include "generators.h"
#include "sounds/recipe.h"
#include "sounds/synth.h"
#include "sounds/wave.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// The files the game loads: the intro's whine and the game screen's 25 slots.
const char* const SOUND_FILES[] = {
    "whine.wav",    "boing.wav",    "effect.wav",   "bang.wav",     "ao-laser.wav", "bassdrum.wav",
    "byeball.wav",  "wowpulse.wav", "saucer.wav",   "orchestr.wav", "effect2.wav",  "sweepdow.wav",
    "peow!.wav",    "fanfare.wav",  "padexplo.wav", "ricochet.wav", "swordswi.wav", "gunfire.wav",
    "humm.wav",     "glass.wav",    "orchblas.wav", "voltage.wav",  "thudclap.wav", "tank.wav",
    "xplosht1.wav", "xploshor.wav",
};

// Binary mode keeps the recipe's bytes unchanged; the only failure reported is a file that cannot
// be opened, and an empty file gives an empty text.
bool readText(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The file is truncated first, and success is read from the stream state after the write, so a
// failed open and a short write both return false.
bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The recipe's opening comment line describes the sound; it goes into the file's INFO list.
std::string firstComment(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A prefix test: the first line beginning with "# " wins wherever it stands, lines
        // starting "#" without the space are skipped, and a recipe with no such line gives an
        // empty comment.
        if (line.rfind("# ", 0) == 0) {
            return line.substr(2);
        }
    }
    return "";
}

} // namespace

// Collects every .txt recipe, renders and writes each in turn, and stops at the first failure; it
// succeeds only if every name in SOUND_FILES was written.
bool generateSounds(const std::string& assetsDir, const std::string& outDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> recipes;
    std::error_code ec;
    // The error-code form keeps an unreadable folder from throwing; the loop then yields nothing
    // and ec is checked after it.
    for (const auto& entry : fs::directory_iterator(fs::path(assetsDir) / "sounds", ec)) {
        if (entry.path().extension() == ".txt") {
            recipes.push_back(entry.path());
        }
    }
    if (ec) {
        std::fprintf(stderr, "pelloid-assetgen: cannot read %s/sounds: %s\n", assetsDir.c_str(),
                     ec.message().c_str());
        return false;
    }
    // Sorting by path fixes the processing order whatever order the directory lists, so the same
    // recipe is always the one reported first.
    std::sort(recipes.begin(), recipes.end());
    std::set<std::string> written;
    for (const fs::path& path : recipes) {
        std::string text, error;
        SoundRecipe recipe;
        // An empty error means readText failed, since a parse failure fills in the error text.
        if (!readText(path, text) || !parseSoundRecipe(text, recipe, error)) {
            std::fprintf(stderr, "pelloid-assetgen: %s: %s\n", path.string().c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            return false;
        }
        const std::vector<int16_t> samples = quantiseSamples(renderSound(recipe));
        const std::vector<uint8_t> bytes =
            encodeWave(samples, recipe.rate, recipe.fileName, firstComment(text));
        if (!writeBytes(fs::path(outDir) / recipe.fileName, bytes)) {
            std::fprintf(stderr, "pelloid-assetgen: cannot write %s/%s\n", outDir.c_str(),
                         recipe.fileName.c_str());
            return false;
        }
        // The duplicate check comes after the write, so when it fires the later recipe's file has
        // already replaced the earlier one's.
        if (!written.insert(recipe.fileName).second) {
            std::fprintf(stderr, "pelloid-assetgen: two recipes write %s\n",
                         recipe.fileName.c_str());
            return false;
        }
    }
    // Recipes writing names outside this list are accepted; only a missing name fails.
    for (const char* name : SOUND_FILES) {
        if (written.count(name) == 0) {
            std::fprintf(stderr, "pelloid-assetgen: no recipe in %s/sounds writes %s\n",
                         assetsDir.c_str(), name);
            return false;
        }
    }
    return true;
}
