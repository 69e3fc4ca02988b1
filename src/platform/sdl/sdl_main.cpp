// The real program's entry: SDL's video and events, the data directory as the working
// directory, then the game's own entry point.
#include "platform/sdl/sdl_backend.h"
#include "shell/winmain.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool holdsDataSet(const std::string& dir) {
    struct stat info {};
    return stat((dir + "/mball2.sbk").c_str(), &info) == 0;
}

// The game reads its files from the working directory. Started from a directory that holds
// the data set, it stays there; otherwise it moves to the build's data directory.
void enterDataDirectory() {
    if (holdsDataSet(".")) {
        return;
    }
    for (const char* dir : {PELLOID_DATA_DIR, PELLOID_INSTALL_DATA_DIR}) {
        if (holdsDataSet(dir) && chdir(dir) == 0) {
            return;
        }
    }
}

} // namespace

int main(int, char**) {
    enterDataDirectory();
    // The video subsystem is started when the window is made (after the single-instance check);
    // events and timers are needed from the start.
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "pelloid: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    const int code = WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
    SDL_Quit();
    return code;
}
