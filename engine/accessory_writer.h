// The MMD accessory: one textured rectangle, or pieces of it, in the DirectX text file format.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/outline_mesh.h"

// The accessory's texture name for the UTF-8 picture path: its last component in the system code
// page, in which the host application, a narrow-API program, opens the texture. False when the
// name has no form there.
bool AccessoryTextureName(const char* picturePath, std::string* textureName);

// True when the picture's name holds a double quote (possible outside Windows): the accessory
// gives the texture name as a quoted string, which has no way to carry one, so every reader of
// the file would take the name, and the file, as broken.
bool TextureNameHoldsQuote(const char* picturePath);

// Everything the accessory says about its mesh, computed before any of it is written: quads of
// four corners each, top-left, top-right, bottom-right, bottom-left. The PMX model is built from
// the same mesh.
struct AccessoryMesh {
    std::vector<std::array<double, 2>> position;  // x, y of each corner, in accessory units
    std::vector<std::array<double, 2>> texCoord;  // u, v of the same corners
    double normalZ;                               // every normal is (0, 0, normalZ)
    double diffuseAlpha;
    double emissive;
    std::string textureName;  // system code page bytes; left empty here, set by the writer
};

// The mesh of a picture of width x height pixels: its rectangle placed around the origin the
// options choose, or the given pieces of it (TraceOutline), each a quad placed and textured as
// that part of the rectangle; the material values of the options' host version and shadows.
AccessoryMesh BuildAccessoryMesh(int width, int height, const ConversionOptions& options,
                                 const std::vector<PixelRect>& pieces = {});

// Writes the accessory for a picture of width x height pixels whose file is `picturePath`
// (UTF-8; its last component becomes the texture name) to `accessoryPath`, replacing the file.
// The mesh is the picture's rectangle, or the given pieces of it (TraceOutline), each a quad
// placed and textured as that part of the rectangle.
// Returns false, having written nothing, when the texture name has no form in the system code
// page or holds a double quote; false as well when a write or the close fails (errno tells why;
// the file is then incomplete and must not be kept).
bool WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options,
                        const std::vector<PixelRect>& pieces = {});

// The same accessory written to the open `stream` (flushed, left open).
bool WriteAccessoryStream(FILE* stream, const char* picturePath, int width, int height,
                          const ConversionOptions& options,
                          const std::vector<PixelRect>& pieces = {});

// True when `contents` (the bytes of an existing file) are an accessory this writer writes: its
// fixed text (header, templates, the mesh's layout) with any numbers and any texture name. Only
// such a file is replaced without a backup.
bool IsOwnAccessoryText(std::string_view contents);
