// The MMD accessory: one textured rectangle, or pieces of it, in the DirectX text file format.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/outline_mesh.h"
#include "engine/plane_mesh.h"

// The accessory's texture name for the UTF-8 picture path: its last component in the system code
// page, in which the host application, a narrow-API program, opens the texture. False when the
// name has no form there.
bool AccessoryTextureName(const char* picturePath, std::string* textureName);

// True when the picture's name holds a double quote (possible outside Windows): the accessory
// gives the texture name as a quoted string, which has no way to carry one, so every reader of
// the file would take the name, and the file, as broken.
bool TextureNameHoldsQuote(const char* picturePath);

// Writes the accessory for a picture of width x height pixels whose texture the host opens by
// `textureName` (system code page bytes, AccessoryTextureName) to `accessoryPath`, replacing the
// file. The mesh is the picture's plane (BuildPlaneMesh) with the given pieces. False when a
// write or the close fails (errno tells why; the file is then incomplete and must not be kept).
bool WriteAccessoryText(const char* accessoryPath, const std::string& textureName, int width,
                        int height, const ConversionOptions& options,
                        const std::vector<PixelRect>& pieces = {});

// The same accessory written to the open `stream` (flushed, left open), its texture lying on the
// plane as `texture` says.
bool WriteAccessoryTextStream(FILE* stream, const std::string& textureName, int width, int height,
                              const ConversionOptions& options,
                              const std::vector<PixelRect>& pieces = {},
                              const TextureMapping& texture = {});

// WriteAccessoryText for a picture of width x height pixels whose file is `picturePath`
// (UTF-8; its last component becomes the texture name) to `accessoryPath`, replacing the file.
// The mesh is the picture's rectangle, or the given pieces of it (TraceOutline), each a quad
// placed and textured as that part of the rectangle.
// Returns false, having written nothing, when the texture name has no form in the system code
// page or holds a double quote; false as well when a write or the close fails (errno tells why;
// the file is then incomplete and must not be kept).
bool WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options,
                        const std::vector<PixelRect>& pieces = {});

// The longest accessory the writer can write: its fixed text with the longest numbers and a
// texture name of the longest path. A larger file cannot be one of ours and is not read.
// An outline adds at most a kilobyte a piece.
constexpr size_t kLongestOwnAccessoryBytes = 16 * 1024 + kMaxOutlinePieces * 1024;

// True when `contents` (the bytes of an existing file) are byte for byte an accessory this writer
// writes for some picture and options: the picture's size, the options that shape the text, the
// texture name and the pieces (whole cells of an outline's grid) are read back from them and
// written again. Gives the texture name (system code page bytes) when asked.
bool IsOwnAccessoryText(std::string_view contents, std::string* textureName = nullptr);
