#include "platform/controls/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- Is it text? The whole file is looked at before any line is taken: a file with binary
// data in it is not a settings file at all, and half of it should not apply.

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not one (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned first = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Why the text is not a settings file's text, or "" when it is: every byte a tab, a line end,
// a printable character or part of a whole UTF-8 character.
std::string notText(std::string_view text) {
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n') {
            ++line;
        }
        if (c == 0) {
            return "not text (a NUL byte on line " + std::to_string(line) + ")";
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            return "not text (a control character on line " + std::to_string(line) + ")";
        }
        if (c < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            return "not UTF-8 text (line " + std::to_string(line) + ")";
        }
        at += length;
    }
    return {};
}

// ---- One line at a time through inih. Each line is handed to it alone, so that a line
// beginning with spaces never continues the one before (inih's continuation lines), each
// fault is named with its own line's number, and a line too long for inih's buffer, which it
// would quietly split in two, is named here instead.

struct ParsedLine {
    bool paired = false;
    std::string key;
    std::string value;
};

int takePair(void* user, const char* /*section*/, const char* key, const char* value) {
    auto* parsed = static_cast<ParsedLine*>(user);
    parsed->paired = true;
    parsed->key = key;
    parsed->value = value != nullptr ? value : "";
    return 1;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == text.npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string knownKeys() {
    std::string names;
    for (const SettingKey& key : settingKeys()) {
        names += names.empty() ? "" : ", ";
        names += key.name;
    }
    return names;
}

// What is wrong with the line, or "" when it was taken.
std::string takeLine(std::string_view line, int number, ChosenSettings& chosen) {
    const std::string_view content = trimmed(line);
    if (content.empty() || content[0] == '#' || content[0] == ';') {
        return {}; // never handed to inih, so a comment may be as long as the player likes
    }
    if (content[0] == '[') {
        return "sections ('[...]') are not used in this file";
    }
    if (line.size() > SETTINGS_LINE_LONGEST) {
        return "longer than " + std::to_string(SETTINGS_LINE_LONGEST) + " bytes";
    }
    ParsedLine parsed;
    ini_parse_string(std::string(line).c_str(), takePair, &parsed);
    if (!parsed.paired || parsed.key.empty()) {
        return "not a 'key = value' line";
    }
    const int key = settingIndex(parsed.key);
    if (key < 0) {
        return "unknown setting '" + parsed.key + "' (the settings are " + knownKeys() + ")";
    }
    const SettingOrigin before = chosen.origins[key];
    if (!chooseSetting(chosen, key, parsed.value, {SettingSource::File, number})) {
        return badValue(key, parsed.key, parsed.value);
    }
    if (before.source == SettingSource::File) {
        return parsed.key + " is set again (first on line " + std::to_string(before.line) +
               "); this line wins";
    }
    return {};
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Closes the file however the reading ends.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Up to `limit` bytes of the open file; false with the reason when reading fails.
bool readUpTo(int fd, std::size_t limit, std::string& bytes, std::string& why) {
    bytes.clear();
    char buffer[8192];
    while (bytes.size() < limit) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            why = reasonOf(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Every missing folder of the path, each readable by the player only.
bool makeFolders(const std::string& folder, std::string& why) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make the folder " + part + " (" + reasonOf(errno) + ")";
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

bool readSettingsText(std::string_view text, ChosenSettings& chosen,
                      std::vector<std::string>& complaints) {
    const std::string wrong = notText(text);
    if (!wrong.empty()) {
        complaints.push_back(chosen.file + ": " + wrong);
        return false;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // the byte order mark some editors write
    }
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string complaint = takeLine(line, number, chosen);
        if (!complaint.empty()) {
            complaints.push_back(chosen.file + ":" + std::to_string(number) + ": " + complaint);
        }
    }
    return true;
}

SettingsFileState readSettingsFile(ChosenSettings& chosen, std::vector<std::string>& complaints) {
    const std::string& path = chosen.file;
    const auto unusable = [&](const std::string& what) {
        complaints.push_back(path + ": " + what);
        return SettingsFileState::Unusable;
    };
    // Not blocking: a pipe put in the file's place must not hold the game's start.
    const OpenFile file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && lstat(path.c_str(), &link) == 0) {
            return unusable("a link that leads nowhere");
        }
        if (error == ENOENT) {
            return SettingsFileState::Missing;
        }
        return unusable("cannot be read (" + reasonOf(error) + ")");
    }
    struct stat status {};
    if (fstat(file.fd, &status) != 0) {
        return unusable("cannot be read (" + reasonOf(errno) + ")");
    }
    if (S_ISDIR(status.st_mode)) {
        return unusable("a folder, not a settings file");
    }
    if (!S_ISREG(status.st_mode)) {
        return unusable("not a plain file");
    }
    std::string bytes;
    std::string why;
    if (!readUpTo(file.fd, SETTINGS_FILE_LARGEST + 1, bytes, why)) {
        return unusable("cannot be read (" + why + ")");
    }
    if (bytes.size() > SETTINGS_FILE_LARGEST) {
        return unusable("larger than " + std::to_string(SETTINGS_FILE_LARGEST) +
                        " bytes, too large for a settings file");
    }
    return readSettingsText(bytes, chosen, complaints) ? SettingsFileState::Read
                                                       : SettingsFileState::Unusable;
}

SettingsWritten writeDefaultSettings(const std::string& path, std::string& message) {
    const std::size_t slash = path.rfind('/');
    std::string why;
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), why)) {
        message = "pelloid: " + why;
        return SettingsWritten::Failed;
    }
    // Only a file made here and now is written: whatever already has the name, a file, a
    // folder or a link (even one to nowhere), stays as it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) {
        message = "pelloid: " + path + " already exists; it is left as it is";
        return SettingsWritten::Exists;
    }
    if (fd < 0) {
        message = "pelloid: cannot write " + path + " (" + reasonOf(errno) + ")";
        return SettingsWritten::Failed;
    }
    const bool written = writeAll(fd, defaultSettingsText()) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        message = "pelloid: cannot write " + path + " (" + reasonOf(written ? errno : error) + ")";
        return SettingsWritten::Failed;
    }
    message = "pelloid: wrote the default settings to " + path;
    return SettingsWritten::Written;
}
