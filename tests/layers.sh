#!/usr/bin/env bash
# The layers' include rules (HACKING.md, "Layers"): each layer includes only those below it.
# Fails naming every include that reaches the wrong way.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}/src"
status=0
# Lists "file:line: include" for the includes in FILES that match PATTERN, and fails on any.
forbid() {
    local why="$1" pattern="$2"
    shift 2
    local hits
    hits=$(grep -Hn -E "^#include ${pattern}" "$@" 2>/dev/null)
    if [ -n "$hits" ]; then
        printf '%s\n%s\n' "$why:" "$hits"
        status=1
    fi
}
shell_services=(services/*)

forbid "the services (video, audio, the small services) include no screen or game header" \
    '"(game|screens)/' video/* audio/* "${shell_services[@]}"
# The screens and the rules see the loop and the screen machine only through services/input.h and
# services/screen_change.h.
forbid "the screens and the rules include nothing of the shell's top" \
    '"shell/' game/* screens/*
forbid "audio includes nothing of video" '"video/' audio/*
# The display set-up creating the main window and having the screen repaint itself is the game's
# own order; that one file is where video reaches up into the shell.
forbid "video reaches the shell only from the display set-up" \
    '"shell/' $(ls video/* | grep -v '^video/display\.cpp$')
forbid "the small services include only each other" '"(video|audio|shell)/' \
    "${shell_services[@]}"
# The SDL backend's main is the program's entry point: it alone may call up into the shell.
forbid "the platform includes nothing of the game" '"(game|screens|shell|services|video|audio)/' \
    $(find platform -name '*.cpp' -o -name '*.h' | grep -v '^platform/sdl/sdl_main\.cpp$')
# The stand-ins of the old platform know the demo recorder only by its hooks.
forbid "the platform's stand-ins reach the recorder only through its hooks" \
    '"platform/demo/(demo|demo_file)\.h"' \
    platform/win/* platform/ddraw/* platform/dsound/* platform/midi/*
forbid "only the platform includes SDL, FluidSynth or POSIX headers" \
    '<(SDL|fluidsynth|unistd\.h|fcntl\.h|sys/|pthread\.h|dirent\.h|X11/)' \
    $(find . -path ./platform -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
exit $status
