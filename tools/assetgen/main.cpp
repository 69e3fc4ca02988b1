// pelloid-assetgen --assets DIR --out DIR [--sheet FILE.png]
#include "generators.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// Any unknown option, or an option given as the last argument without its value, prints the usage
// and exits with 2.
int main(int argc, char** argv) {
    std::string assetsDir = "assets";
    std::string outDir = "data";
    std::string sheet;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--assets") == 0 && hasValue) {
            assetsDir = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--sheet") == 0 && hasValue) {
            sheet = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: pelloid-assetgen --assets DIR --out DIR [--sheet FILE.png]\n");
            return 2;
        }
    }
    std::error_code ec;
    // Uses the error_code overload, so a failure is reported instead of thrown. A directory that
    // already exists is not an error.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "pelloid-assetgen: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // With --sheet only the contact sheet is made, from outDir, and no generator runs.
    if (!sheet.empty()) {
        return writeContactSheet(outDir, sheet) ? 0 : 1;
    }
    // && runs the generators in this order and stops at the first failure, which exits with 1.
    const bool ok = generateArt(assetsDir, outDir) && generateSounds(assetsDir, outDir) &&
                    generateMusic(assetsDir, outDir) && generateBoards(assetsDir, outDir);
    return ok ? 0 : 1;
}
