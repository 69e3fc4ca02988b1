// Running a piece of the game as an ordinary player, so that the system's own permission checks
// decide what it may write. The tests often run as root, who may write anything; there the piece
// runs in a child process that has given up root for the unprivileged user "nobody" (65534).
// Run by an ordinary user, the child simply keeps that user, and files of another user cannot
// be made: tests that need them skip.
#pragma once

#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

constexpr uid_t NOBODY = 65534;
// The child's exit code when it could not become the player.
constexpr int NO_PLAYER = 77;

inline bool runningAsRoot() {
    return geteuid() == 0;
}

inline uid_t playerUid() {
    return runningAsRoot() ? NOBODY : geteuid();
}

inline gid_t playerGid() {
    return runningAsRoot() ? static_cast<gid_t>(NOBODY) : getegid();
}

enum class PlayerResult { True, False, Unavailable };

// Runs `body` as the player with `folder` as the working directory and returns what it
// returned; Unavailable when no such child could be made.
inline PlayerResult asPlayer(const std::string& folder, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child < 0) {
        return PlayerResult::Unavailable;
    }
    if (child == 0) {
        if (runningAsRoot()) {
            const gid_t gid = playerGid();
            const uid_t uid = playerUid();
            if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                setresuid(uid, uid, uid) != 0 || geteuid() != uid) {
                _exit(NO_PLAYER);
            }
        }
        if (chdir(folder.c_str()) != 0) {
            _exit(NO_PLAYER);
        }
        // _exit: the child must not run the test framework's or the game's exit handlers.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == NO_PLAYER) {
        return PlayerResult::Unavailable;
    }
    return WEXITSTATUS(status) == 0 ? PlayerResult::True : PlayerResult::False;
}

} // namespace test_support
