// The dump's fields: song, sounds.
#include "runner.h"

void dumpAudio(std::string&) {}
