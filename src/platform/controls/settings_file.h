// The settings file, pelloid.conf: reading it at the start, and writing one of the defaults
// when the player asks (`pelloid --write-settings`); the game itself never writes it.
//
// `key = value` lines (the keys of settings_table.h); a line starting with # or ; is a
// comment, and so is what follows a ; that has a space before it, as in other INI files. Spaces
// around the key and the value are trimmed; there are no quotes and no sections. A key given
// twice takes its last value, and the later line says so.
//
// Whatever the file holds, the game starts: each line that cannot be used is named in one
// line (`FILE:LINE: what is wrong`) and the others still apply; a file that cannot be used
// at all (unreadable, a directory, larger than SETTINGS_FILE_LARGEST, not text) is named in one
// line (`FILE: what is wrong`) and the defaults stand. A file that is not there is no fault.
#pragma once

#include "platform/controls/settings_table.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A settings file is a few hundred bytes; one far larger is not one.
constexpr std::size_t SETTINGS_FILE_LARGEST = 64 * 1024;
// The longest line, in bytes, not counting its line end: the line reader (inih) holds 200
// bytes, three of them for a line end and the string's end.
constexpr std::size_t SETTINGS_LINE_LONGEST = 197;

// What became of the file.
enum class SettingsFileState { Missing, Read, Unusable };

// Takes the file's lines into `chosen` (SettingSource::File, with each line's number);
// `chosen.file` names the file in the complaints, one line each without a line end. False,
// with nothing taken, when the bytes are not text.
bool readSettingsText(std::string_view text, ChosenSettings& chosen,
                      std::vector<std::string>& complaints);

// Reads the file at `chosen.file`.
SettingsFileState readSettingsFile(ChosenSettings& chosen, std::vector<std::string>& complaints);

// Writes defaultSettingsText() to `path`, creating its folder (readable only by the player,
// as the base directory rules ask) when missing. Never replaces anything already there, not
// even a link that leads nowhere; a write that fails half-way takes back what it began. One
// line in `message` either way: where the file went, or why nothing was written.
enum class SettingsWritten { Written, Exists, Failed };
SettingsWritten writeDefaultSettings(const std::string& path, std::string& message);
