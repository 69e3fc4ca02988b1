#include "platform/controls/settings.h"

#include <cstdlib>

namespace {

Settings inForce;

// An absolute folder from the variable, or nothing. A relative XDG_CONFIG_HOME is ignored, as
// the XDG base directory rules ask (a relative one would make the file depend on the folder
// the game happens to start in); an empty or relative HOME likewise gives no folder.
std::string absoluteFolderOf(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

} // namespace

const Settings& settingsInForce() {
    return inForce;
}

void useSettings(const Settings& settings) {
    inForce = settings;
}

std::string settingsFolder() {
    const std::string configHome = absoluteFolderOf("XDG_CONFIG_HOME");
    if (!configHome.empty()) {
        return configHome + "/pelloid";
    }
    const std::string home = absoluteFolderOf("HOME");
    if (!home.empty()) {
        return home + "/.config/pelloid";
    }
    return {};
}

std::string settingsFilePath() {
    const std::string folder = settingsFolder();
    return folder.empty() ? std::string() : folder + "/pelloid.conf";
}
