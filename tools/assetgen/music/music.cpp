// The game's six songs, compiled from their texts in assets/music into .mds files.
#include "generators.h"
#include "mdsfile.h"
#include "songtext.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Each name gives both its source, assets/music/NAME.song, and its output, NAME.mds.
const char* const SONG_NAMES[] = {"12flight", "acker-gs", "brain",
                                  "ethno_pa", "freebee",  "gmfigaro"};

// Every song loops for a while before it repeats, but not so long that it loses its hook.
constexpr double SHORTEST_SONG_SECONDS = 60.0;
// The check uses song.seconds, which compileSongText works out from the tempo events. A song
// outside these bounds stops the whole build.
constexpr double LONGEST_SONG_SECONDS = 150.0;

// The text is read unchanged. A '\r' left by CRLF endings does no harm, because the song parser
// splits words on whitespace.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// Returns the stream state after the write, which is false if either the open or the write failed.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool generateSong(const std::string& assetsDir, const std::string& outDir, const char* name) {
    const std::string source = assetsDir + "/music/" + name + ".song";
    std::string text;
    if (!readText(source, text)) {
        std::fprintf(stderr, "pelloid-assetgen: cannot read %s\n", source.c_str());
        return false;
    }
    CompiledSong song;
    std::string error;
    // On failure, error already starts with the source path and line number.
    if (!compileSongText(text, source, song, error)) {
        std::fprintf(stderr, "pelloid-assetgen: %s\n", error.c_str());
        return false;
    }
    if (song.seconds < SHORTEST_SONG_SECONDS || song.seconds > LONGEST_SONG_SECONDS) {
        std::fprintf(stderr, "pelloid-assetgen: %s plays %.1f s, not %.0f-%.0f s\n", source.c_str(),
                     song.seconds, SHORTEST_SONG_SECONDS, LONGEST_SONG_SECONDS);
        return false;
    }
    const std::string target = outDir + "/" + name + ".mds";
    // The .mds image is built only after the length check passes.
    if (!writeBytes(target, buildMdsImage(song))) {
        std::fprintf(stderr, "pelloid-assetgen: cannot write %s\n", target.c_str());
        return false;
    }
    return true;
}

} // namespace

// Stops at the first song that fails, so the songs after it are not written.
bool generateMusic(const std::string& assetsDir, const std::string& outDir) {
    for (const char* name : SONG_NAMES) {
        if (!generateSong(assetsDir, outDir, name)) {
            return false;
        }
    }
    return true;
}
