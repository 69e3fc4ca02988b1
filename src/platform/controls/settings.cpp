#include "platform/controls/settings.h"

namespace {

Settings inForce;

} // namespace

const Settings& settingsInForce() {
    return inForce;
}

void useSettings(const Settings& settings) {
    inForce = settings;
}
