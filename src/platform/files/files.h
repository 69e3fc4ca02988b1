// The player's files: the tests the game makes before it writes "score.dat" and "default.bds",
// the one routine that saves them, and the set-up of the player's own data directory.
#pragma once

#include <cstddef>
#include <string>

// The working directory, where the game looks for its files; empty when it cannot be told.
std::string currentDirectory();

// True when the name leads, through any links, to something that exists.
bool fileExists(const char* fileName);

// True when the name leads to a plain file that this process may write, as the system judges
// it for the running player (owner, group and others, access lists, read-only mounts), not
// merely the owner's write bit.
bool fileMayBeWritten(const char* fileName);

// Makes `size` bytes the whole contents of the file the name leads to, through links, creating
// it (or a dangling link's target) when it is missing. A file this process may not write is
// left alone. The bytes go to a new file beside the real one, synced, which then takes the old
// one's place with its mode, owner and group; where no such file can be made beside it, or the
// replacement could not keep the owner, group or other hard links, the real file is rewritten in
// place. True when the new contents are in the file; false with the old contents as they were.
bool saveFile(const char* fileName, const void* bytes, std::size_t size);

// Gives the player's data directory `user` what the game needs from the shipped data set in
// `shipped`: a link to each shipped picture, sound, song and sprite bank that is missing there,
// and one copy of the board set, which the editor rewrites. Whatever is already there, a file
// or a link, even one that leads nowhere, is the player's and stays as it is.
void provideDataSet(const std::string& shipped, const std::string& user);
