/*
 * Opens the file under its name, else under "../" plus its name; reads its length by seeking to
 * the end, then reads it whole into a new[] buffer. On any failure it closes the file and returns
 * null, leaving size unchanged.
 */
#include "services/file_reading.h"

#include <cstdio>
#include <new>
#include <string>

std::uint8_t* readWholeFile(const char* name, std::uint32_t* size) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        const std::string parent = std::string("../") + name;
        if (parent.size() >= 260) {
            return nullptr;
        }
        file = std::fopen(parent.c_str(), "rb");
        if (file == nullptr) {
            return nullptr;
        }
    }
    std::uint8_t* buffer = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    if (length >= 0 && length <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
        // An empty file still gets a 1-byte buffer, so it returns non-null with size 0.
        buffer = new (std::nothrow) std::uint8_t[length > 0 ? length : 1];
        if (buffer != nullptr && std::fread(buffer, 1, static_cast<size_t>(length), file) !=
                                     static_cast<size_t>(length)) {
            delete[] buffer;
            buffer = nullptr;
        }
    }
    std::fclose(file);
    if (buffer != nullptr && size != nullptr) {
        *size = static_cast<std::uint32_t>(length);
    }
    return buffer;
}
