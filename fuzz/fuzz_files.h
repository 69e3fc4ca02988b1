// What the file readers' fuzz targets do around the reader: a scratch directory of their own as
// the working directory (the game reads and writes its files there), and each input written as
// the file the reader opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Enters pelloid_fuzz_NAME_PID in the temporary directory, the first time only; a run that ends
// normally removes it (a crash leaves it, with the files the reader was given).
inline void enterScratchDirectory(const std::string& name) {
    static std::filesystem::path dir;
    if (!dir.empty()) {
        return;
    }
    dir = std::filesystem::temp_directory_path() /
          ("pelloid_fuzz_" + name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(dir, ignored);
    });
}

// False when the file cannot be written; the input is then skipped.
inline bool writeInput(const char* path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}
