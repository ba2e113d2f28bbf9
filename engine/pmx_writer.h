// The PMX 2.0 model of the picture's plane: the accessory's mesh as a model the host can attach to
// a bone, move with its own bone and fade with a morph. Texts are UTF-16LE, so names in any script
// are kept.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/outline_mesh.h"
#include "engine/plane_mesh.h"

// Model units per accessory unit. The host shows an accessory at ten times the size of a model
// whose vertices have the same numbers (an accessory at its default scale, 1, is drawn as a model
// at scale 10), so the model's vertices are the accessory's times ten and the plane appears at
// the accessory's size. This is what the host's users report and what public effects assume (they
// scale an accessory's size by 0.1); no documentation of the host states it.
constexpr double kPmxUnitsPerAccessoryUnit = 10.0;

// An animation's frames as the model carries them: each frame's cell of the sprite sheet, the
// first shown without any morph. The model then holds the plane once for every frame, each copy
// textured by its frame's cell, every copy but the first's collapsed to the origin; the vertex
// morph of frame i ("コマ" and i + 1, FrameMorphNameOf) opens its copy and collapses the first's
// (the first frame's morph moves nothing), so the morph at 1 shows that frame. Vertex morphs,
// because they are the kind both web runtimes apply besides the host (three.js's MMD loader
// applies no UV or material morph).
struct PmxFrames {
    std::vector<TextureMapping> cells;
};

// The frames of a sheet laid out as `sheet`, lying in its texture as `sheetTexture` says: each
// frame's cell (FrameCellMapping).
PmxFrames PmxFramesOfSheet(const SpriteSheetLayout& sheet, const TextureMapping& sheetTexture);

// The bytes of the model named `modelName` (UTF-8, the picture's base name as written) for a
// picture of width x height pixels whose texture file is `textureName` (UTF-8, relative to the
// model's folder). The mesh is the picture's plane (BuildPlaneMesh) with the given pieces; the
// material follows the options' shadows and lighting; the texture lies on the plane as `texture`
// says, or for an animation (`frames` not empty) as each frame's cell says. The comment names the
// program and `programVersion`.
std::string PmxModelBytesNamed(std::string_view modelName, std::string_view textureName, int width,
                               int height, const ConversionOptions& options,
                               const std::vector<PixelRect>& pieces,
                               std::string_view programVersion, const TextureMapping& texture = {},
                               const PmxFrames& frames = PmxFrames());

// PmxModelBytesNamed for a picture whose file is `picturePath` (UTF-8): the model is named by its
// base name as written (NamesOfPicture), the texture by the last component of `texturePath`.
std::string PmxModelBytes(const char* picturePath, const char* texturePath, int width, int height,
                          const ConversionOptions& options, const std::vector<PixelRect>& pieces,
                          std::string_view programVersion);

// Writes PmxModelBytesNamed with this program's version to `pmxPath`, replacing the file. False
// when the file cannot be opened, a write fails or the close does (errno tells why; the file is
// then incomplete and must not be kept).
bool WritePmxModel(const char* pmxPath, std::string_view modelName, std::string_view textureName,
                   int width, int height, const ConversionOptions& options,
                   const std::vector<PixelRect>& pieces = {});

// The same model written to the open `stream` (flushed, left open).
bool WritePmxModelStream(FILE* stream, std::string_view modelName, std::string_view textureName,
                         int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces = {},
                         const TextureMapping& texture = {}, const PmxFrames& frames = PmxFrames());

// The model's English name for a UTF-8 name: its printable ASCII characters as they are, every
// other character as "_".
std::u16string AsciiFormOfName(std::string_view utf8Name);

// A file longer than the largest model the writer makes (an animation's 512 frames of an outline's
// 1024 corners each, with its morphs, the longest names) cannot be one of ours and is not read.
constexpr size_t kLongestOwnPmxBytes = size_t{64} << 20;

// True when `contents` (the bytes of an existing file) are byte for byte a model this writer
// writes for some picture and options: the names, the program version in the comment, the
// picture's size, the options that shape the model and the pieces (whole cells of an outline's
// grid) are read back from them and written again. Gives the names read (UTF-8) when asked.
struct PmxNames {
    std::string model;    // the picture's base name as written
    std::string texture;  // the texture file's name
};
bool IsOwnPmxContents(std::string_view contents, PmxNames* names = nullptr);
