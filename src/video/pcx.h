// 256-colour run-length-encoded PCX pictures, decoded straight into a surface.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <cstdint>
#include <vector>

constexpr int PCX_PALETTE_NONE = 0;
constexpr int PCX_PALETTE_APPLY = 1;
constexpr int PCX_PALETTE_TARGET = 2;

// Decodes the picture with its top-left pixel at (x, y), clipped to the surface, then hands its
// palette on as `paletteMode` asks. A file that is missing or ends before its picture does
// leaves the surface as it was and the palette untouched.
void loadPcx(IDirectDrawSurface* surface, const char* fileName, int paletteMode, int x, int y);

// The same decoding from a file already in memory; false (surface untouched) when the data ends
// before the picture does.
bool decodePcx(IDirectDrawSurface* surface, const std::uint8_t* data, std::size_t size, int x,
               int y);

// The 768 palette bytes of a PCX file in memory, or null when the file does not hold them where
// the format puts them: after the whole picture and the 0x0C byte that marks a 256-colour
// palette. A cut or damaged file thus never lends its pixels as colours.
const std::uint8_t* pcxPalette(const std::uint8_t* data, std::size_t size);

// The whole file from the working directory; false when it cannot be read.
bool readPcxFile(const char* fileName, std::vector<std::uint8_t>& bytes);
