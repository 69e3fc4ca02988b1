// The data set's generators. Each writes its files into outDir from the sources in assetsDir
// and returns false (after one line on stderr) when it cannot.
#pragma once
#include <string>

bool generateArt(const std::string& assetsDir, const std::string& outDir);
bool generateSounds(const std::string& assetsDir, const std::string& outDir);
bool generateMusic(const std::string& assetsDir, const std::string& outDir);
bool generateBoards(const std::string& assetsDir, const std::string& outDir);

// Contact sheet of every sprite of every bank and every picture, enlarged, as a PNG.
bool writeContactSheet(const std::string& outDir, const std::string& pngPath);
