// The player's files on the real file system, saved by an ordinary player: a file the player may
// not write is never rewritten, a read-only folder still takes a writable file, links lead the
// bytes to the file they name, modes and owners stay, a failed write or sync keeps the old file
// whole; and the set-up of the player's data directory never replaces what the player put there.
#include "game/boards.h"
#include "platform/faults/faults.h"
#include "platform/files/files.h"
#include "screens/high_scores.h"
#include "support/as_player.h"
#include "support/headless_display.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace files_test {
namespace {

namespace fs = std::filesystem;
using test_support::asPlayer;
using test_support::playerGid;
using test_support::PlayerResult;
using test_support::playerUid;
using test_support::readFile;
using test_support::runningAsRoot;
using Bytes = std::vector<std::uint8_t>;

const char* const TABLE = "score.dat";
const char* const BOARDS = "default.bds";
const std::uint8_t SAVED_CELL = 0x11;
const std::uint8_t OLD_CELL = 0x05;

// The game's two saves, as the player makes them: a new best score entered in the table, and
// the editor's save of the board set (which holds SAVED_CELL everywhere).
bool enterBestScore() {
    insertHighScore("player", 1000);
    return true;
}

bool saveBoards() {
    return saveBoardSet(BOARDS);
}

// A table of 15 rows named row1..row15 with scores 150, 140, ... 10.
Bytes oldTable() {
    Bytes out(HIGH_SCORE_FILE_SIZE, 0);
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const std::string name = "row" + std::to_string(i + 1);
        std::memcpy(out.data() + i * HIGH_SCORE_RECORD_SIZE, name.data(), name.size());
        out[i * HIGH_SCORE_RECORD_SIZE + HIGH_SCORE_NAME_SIZE] =
            static_cast<std::uint8_t>(150 - 10 * i);
    }
    return out;
}

Bytes oldBoards() {
    return Bytes(BOARD_SET_BYTES, OLD_CELL);
}

// The score of a table row, unsigned 32-bit little-endian after the 40-byte name.
std::uint32_t scoreOfRow(const Bytes& table, int row) {
    std::uint32_t score = 0;
    for (int b = 0; b < 4; ++b) {
        score |= static_cast<std::uint32_t>(
                     table[row * HIGH_SCORE_RECORD_SIZE + HIGH_SCORE_NAME_SIZE + b])
                 << (8 * b);
    }
    return score;
}

// True when `bytes` are what the save of `file` writes.
bool holdsTheSave(const char* file, const Bytes& bytes) {
    if (std::string(file) == TABLE) {
        return bytes.size() == HIGH_SCORE_FILE_SIZE &&
               std::string(reinterpret_cast<const char*>(bytes.data())) == "player" &&
               scoreOfRow(bytes, 0) == 1000;
    }
    return bytes == Bytes(BOARD_SET_BYTES, SAVED_CELL);
}

struct stat statusOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PlayerFiles : public ::testing::Test {
  protected:
    std::string scratch;

    void SetUp() override {
        char pattern[] = "/tmp/pelloid-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // The player must be able to reach the folders made inside.
        chmod(scratch.c_str(), 0755);
        clearFaults();
        std::memset(boardSet, SAVED_CELL, sizeof boardSet);
        if (asPlayer(scratch, [] { return true; }) == PlayerResult::Unavailable) {
            GTEST_SKIP() << "no ordinary player could be had (root could not become nobody, "
                            "65534), so the system's permission checks cannot be exercised";
        }
    }

    void TearDown() override {
        clearFaults();
        // Folders a test made read-only are opened again so that everything can go.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(scratch, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) {
                chmod(it->path().c_str(), 0755);
            }
        }
        fs::remove_all(scratch, ec);
    }

    static void giveTo(const std::string& path, uid_t uid, gid_t gid) {
        if (runningAsRoot()) {
            ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
        }
    }

    // A folder of the player's own.
    std::string folder(const std::string& name) {
        const std::string path = scratch + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        giveTo(path, playerUid(), playerGid());
        return path;
    }

    static void put(const std::string& path, const Bytes& bytes, mode_t mode,
                    uid_t uid = playerUid(), gid_t gid = playerGid()) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
        giveTo(path, uid, gid);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    static void link(const std::string& target, const std::string& path) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
        giveTo(path, playerUid(), playerGid());
    }

    static Bytes oldContents(const char* file) {
        return std::string(file) == TABLE ? oldTable() : oldBoards();
    }

    static std::function<bool()> saveOf(const char* file) {
        return std::string(file) == TABLE ? enterBestScore : saveBoards;
    }
};

const char* const BOTH_FILES[] = {TABLE, BOARDS};

// Whatever happens, the file keeps its owner, its mode and its place, and no other file appears
// beside it.
struct InPlaceCase {
    const char* what;
    bool root;         // owned by root, not by the player
    mode_t mode;       // the file's
    mode_t folderMode; // the folder's, 0 as made
    bool saved;
    const char* rule;
};

class SavedInPlace : public PlayerFiles {
  protected:
    void expectSavedInPlace(const InPlaceCase& c) {
        for (const char* file : BOTH_FILES) {
            SCOPED_TRACE(std::string(c.what) + " " + file + ": " + c.rule);
            const std::string home = folder(std::string(c.what) + "-" + file);
            const std::string path = home + "/" + file;
            const uid_t owner = c.root ? 0 : playerUid();
            const gid_t group = c.root ? 0 : playerGid();
            put(path, oldContents(file), c.mode, owner, group);
            const ino_t inode = statusOf(path).st_ino;
            if (c.folderMode != 0) {
                ASSERT_EQ(chmod(home.c_str(), c.folderMode), 0);
            }
            const PlayerResult result = asPlayer(home, saveOf(file));
            if (c.saved) {
                EXPECT_EQ(result, PlayerResult::True) << c.rule;
                EXPECT_TRUE(holdsTheSave(file, readFile(path))) << c.rule;
            } else {
                EXPECT_EQ(readFile(path), oldContents(file)) << c.rule;
            }
            const struct stat st = statusOf(path);
            EXPECT_EQ(st.st_uid, owner) << "the file stays its owner's";
            EXPECT_EQ(st.st_gid, group) << "the file stays its owner's";
            EXPECT_EQ(st.st_mode & 07777, c.mode) << "the file keeps its mode";
            EXPECT_EQ(st.st_ino, inode) << "the file stays where it is";
            EXPECT_EQ(namesIn(home), std::vector<std::string>{file}) << "no file beside it";
        }
    }
};

TEST_F(SavedInPlace, APlayersOwnFileIsSavedOnlyWhenWritable) {
    const InPlaceCase cases[] = {
        {"protected", false, 0444, 0, false, "a write-protected file is never rewritten"},
        {"sealed", false, 0640, 0555, true, "a writable file is saved whatever its folder"},
    };
    for (const InPlaceCase& c : cases) {
        expectSavedInPlace(c);
    }
}

// A file open to everyone but owned by root is saved into: a new file could not be given back
// to root.
TEST_F(SavedInPlace, AnotherPlayersFileIsSavedIntoOnlyWhenShared) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "a file owned by another user can only be made by root";
    }
    const InPlaceCase cases[] = {
        {"theirs", true, 0644, 0, false, "a file of another player is never taken"},
        {"shared", true, 0666, 0, true,
         "a file shared by another player is saved and stays theirs"},
    };
    for (const InPlaceCase& c : cases) {
        expectSavedInPlace(c);
    }
}

TEST_F(PlayerFiles, SavesGoThroughLinksToTheRealFile) {
    struct Case {
        const char* name;
        const char*
            linkTarget; // relative to the player's folder, or absolute when it starts with '/'
    };
    const std::string shared = folder("shared");
    const std::string real = shared + "/real";
    put(real, Bytes{}, 0644);
    link("real", shared + "/hop");
    const Case cases[] = {
        {"relative link", "../shared/real"},
        {"absolute link", real.c_str()},
        {"link to a link", "../shared/hop"},
    };
    for (const char* file : BOTH_FILES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ", " + c.name);
            put(shared + "/real", oldContents(file), 0640);
            fs::remove_all(scratch + "/home");
            const std::string home = folder("home");
            link(c.linkTarget, home + "/" + file);
            EXPECT_EQ(asPlayer(home, saveOf(file)), PlayerResult::True);
            EXPECT_TRUE(holdsTheSave(file, readFile(shared + "/real")))
                << "the bytes go to the linked file";
            EXPECT_TRUE(S_ISLNK(statusOf(home + "/" + file).st_mode)) << "the link stays a link";
            EXPECT_EQ(fs::read_symlink(home + "/" + file).string(), c.linkTarget);
            EXPECT_EQ(statusOf(shared + "/real").st_mode & 07777, 0640u);
            EXPECT_EQ(namesIn(home), std::vector<std::string>{file});
            EXPECT_EQ(namesIn(shared), (std::vector<std::string>{"hop", "real"}));
        }
    }
}

TEST_F(PlayerFiles, ADanglingLinkHasItsTargetCreated) {
    const std::string shared = folder("shared");
    const std::string home = folder("home");
    link("../shared/boards.bds", home + "/" + BOARDS);
    link("../shared/scores.dat", home + "/" + TABLE);
    // The table file is made by the first start when it is missing; the board file by a save.
    EXPECT_EQ(asPlayer(home, [] { return saveBoardSet(BOARDS); }), PlayerResult::True);
    EXPECT_EQ(asPlayer(home,
                       [] {
                           initHighScores();
                           return true;
                       }),
              PlayerResult::True);
    EXPECT_TRUE(holdsTheSave(BOARDS, readFile(shared + "/boards.bds")));
    const Bytes table = readFile(shared + "/scores.dat");
    ASSERT_EQ(table.size(), static_cast<std::size_t>(HIGH_SCORE_FILE_SIZE));
    EXPECT_EQ(scoreOfRow(table, 0), 150u) << "the default table's first row";
    EXPECT_TRUE(S_ISLNK(statusOf(home + "/" + BOARDS).st_mode));
    EXPECT_TRUE(S_ISLNK(statusOf(home + "/" + TABLE).st_mode));
    EXPECT_EQ(namesIn(shared), (std::vector<std::string>{"boards.bds", "scores.dat"}));

    // A link into a folder that does not exist saves nothing and makes nothing.
    fs::remove(home + "/" + BOARDS);
    link("../nowhere/boards.bds", home + "/" + BOARDS);
    EXPECT_EQ(asPlayer(home, saveBoards), PlayerResult::False);
    EXPECT_FALSE(fs::exists(scratch + "/nowhere"));
}

TEST_F(PlayerFiles, TheSavedFileKeepsItsModeAndANewOneGetsThePlayersDefault) {
    for (const mode_t mode : {0600u, 0640u, 0664u, 0604u}) {
        SCOPED_TRACE(mode);
        const std::string home = folder("mode-" + std::to_string(mode));
        put(home + "/" + BOARDS, oldBoards(), mode);
        EXPECT_EQ(asPlayer(home, saveBoards), PlayerResult::True);
        EXPECT_TRUE(holdsTheSave(BOARDS, readFile(home + "/" + BOARDS)));
        EXPECT_EQ(statusOf(home + "/" + BOARDS).st_mode & 07777, mode)
            << "the old file's mode stays";
    }
    const std::string fresh = folder("fresh");
    EXPECT_EQ(asPlayer(fresh,
                       [] {
                           umask(027);
                           return saveBoardSet(BOARDS);
                       }),
              PlayerResult::True);
    EXPECT_EQ(statusOf(fresh + "/" + BOARDS).st_mode & 07777, 0640u) << "0666 less the umask";
}

TEST_F(PlayerFiles, AFileWithAnotherHardLinkStaysOneFile) {
    const std::string home = folder("home");
    put(home + "/" + BOARDS, oldBoards(), 0644);
    ASSERT_EQ(::link((home + "/" + BOARDS).c_str(), (home + "/backup.bds").c_str()), 0);
    EXPECT_EQ(asPlayer(home, saveBoards), PlayerResult::True);
    EXPECT_TRUE(holdsTheSave(BOARDS, readFile(home + "/backup.bds")));
    EXPECT_EQ(statusOf(home + "/" + BOARDS).st_nlink, 2u);
}

TEST_F(PlayerFiles, AFailedWriteOrSyncLeavesTheOldFileWhole) {
    struct Case {
        const char* fault;
        bool sealed; // the folder is read-only, so the file is rewritten in place
    };
    const Case cases[] = {
        {"WriteFile", false}, {"SyncFile", false}, {"WriteFile", true}, {"SyncFile", true}};
    for (const char* file : BOTH_FILES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ", " + c.fault +
                         (c.sealed ? ", read-only folder" : ""));
            const std::string home =
                folder(std::string(file) + c.fault + (c.sealed ? "-sealed" : ""));
            put(home + "/" + file, oldContents(file), 0644);
            if (c.sealed) {
                ASSERT_EQ(chmod(home.c_str(), 0555), 0);
            }
            injectFault(c.fault);
            asPlayer(home, saveOf(file));
            clearFaults();
            EXPECT_EQ(readFile(home + "/" + file), oldContents(file))
                << "a failed save keeps the old file whole";
            EXPECT_EQ(namesIn(home), std::vector<std::string>{file}) << "and leaves nothing behind";
        }
    }
    // The board save reports the failure to the editor.
    const std::string home = folder("reported");
    put(home + "/" + BOARDS, oldBoards(), 0644);
    injectFault("SyncFile");
    EXPECT_EQ(asPlayer(home, saveBoards), PlayerResult::False);
}

// The player's data directory: the shipped set is linked in, the boards copied once, and what
// the player put there is never replaced.
TEST_F(PlayerFiles, TheDataDirectoryKeepsThePlayersFilesAndLinks) {
    const std::string shipped = folder("shipped");
    for (const char* name :
         {"mball2.sbk", "intro.pcx", "boing.wav", "default.bds", "score.dat", ".hidden"}) {
        put(shipped + "/" + name, Bytes{1, 2, 3}, 0644);
    }
    const std::string user = folder("user");
    link("/somewhere/else/custom.sbk",
         user + "/mball2.sbk");                        // the player's own, leading nowhere now
    link("../shipped/intro.pcx", user + "/intro.pcx"); // the player's own, relative
    put(user + "/boing.wav", Bytes{9}, 0600);          // the player's own sound

    provideDataSet(shipped, user);
    EXPECT_EQ(fs::read_symlink(user + "/mball2.sbk").string(), "/somewhere/else/custom.sbk");
    EXPECT_EQ(fs::read_symlink(user + "/intro.pcx").string(), "../shipped/intro.pcx");
    EXPECT_EQ(readFile(user + "/boing.wav"), Bytes{9});
    EXPECT_EQ(namesIn(user),
              (std::vector<std::string>{"boing.wav", "default.bds", "intro.pcx", "mball2.sbk"}));
    EXPECT_FALSE(S_ISLNK(statusOf(user + "/default.bds").st_mode))
        << "the boards are the player's copy";

    // A missing link is made again; the edited boards stay.
    fs::remove(user + "/intro.pcx");
    put(user + "/default.bds", Bytes{7, 7}, 0644);
    provideDataSet(shipped, user);
    EXPECT_EQ(fs::read_symlink(user + "/intro.pcx"), fs::path(shipped) / "intro.pcx");
    EXPECT_EQ(readFile(user + "/default.bds"), (Bytes{7, 7}));
}

} // namespace
} // namespace files_test
