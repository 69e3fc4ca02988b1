// The settings file: any bytes as "pelloid.conf" are read without reading outside them, every
// complaint is one line naming the file, every value taken is one the key allows, and a file
// that is not text changes nothing.
#include "fuzz_files.h"

#include "platform/controls/settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enterScratchDirectory("settings");
    if (!writeInput("pelloid.conf", data, size)) {
        return 0;
    }
    ChosenSettings chosen;
    chosen.file = "pelloid.conf";
    std::vector<std::string> complaints;
    const SettingsFileState state = readSettingsFile(chosen, complaints);
    for (const std::string& complaint : complaints) {
        if (complaint.rfind("pelloid.conf:", 0) != 0 || complaint.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    const Settings& s = chosen.settings;
    if (!inRange(s.musicVolume, 0, 100) || !inRange(s.effectsVolume, 0, 100) ||
        !inRange(s.paddleKeysSpeed, 25, 400) || !inRange(s.paddlePadSpeed, 25, 400) ||
        !inRange(static_cast<int>(s.scaling), 0, 2) ||
        (!s.soundfont.empty() && s.soundfont[0] != '/') ||
        s.soundfont.size() > SETTINGS_LINE_LONGEST) {
        std::abort();
    }
    for (const SettingOrigin& origin : chosen.origins) {
        const bool fromFile = origin.source == SettingSource::File;
        if (fromFile != (origin.line > 0) || (fromFile && state != SettingsFileState::Read)) {
            std::abort();
        }
    }
    if (state == SettingsFileState::Unusable && complaints.size() != 1) {
        std::abort();
    }
    return 0;
}
