#include "engine/pmx_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8_text.h"
#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "engine/plane_mesh.h"
#include "image/file_handle.h"
#include "vellumar_version.h"

namespace {

constexpr std::u16string_view kCommentStart = u"Vellumar ";

// The material's drawing flags.
constexpr uint8_t kDrawBothSides = 0x01;
constexpr uint8_t kGroundShadow = 0x02;
constexpr uint8_t kCastSelfShadow = 0x04;     // drawn into the self-shadow map
constexpr uint8_t kReceiveSelfShadow = 0x08;  // darkened by the self-shadow

// The root bone's flags: its tail is a bone index (none), it rotates, moves, shows and can be
// picked.
constexpr uint16_t kRootBoneFlags = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010;

constexpr uint8_t kMorphPanelOther = 4;
constexpr uint8_t kMorphKindVertex = 1;
constexpr uint8_t kMorphKindMaterial = 8;
constexpr uint8_t kMaterialMorphMultiply = 0;
constexpr uint8_t kFrameItemBone = 0;
constexpr uint8_t kFrameItemMorph = 1;

// The material's look for the options, as the accessory's: its shadows and its lighting.
struct PmxMaterial {
    float ambient;  // grey level of the ambient colour
    uint8_t flags;
};

PmxMaterial MaterialOf(const PlaneMaterial& plane, const ConversionOptions& options) {
    const bool version5 = options.mmdVersion == 5;
    PmxMaterial material{};
    // The ambient colour is the accessory's emissive one: the self-shadow level's grey, or full
    // light for version 5. Lighting off draws the picture in its own colours whatever the light.
    material.ambient =
        version5 && options.lightingOff == 1 ? 1.0f : static_cast<float>(plane.emissive);
    material.flags = kDrawBothSides;
    // The accessory casts its shadows unless its diffuse alpha is below 1 (the cast-shadow-off
    // choice of version 7); only version 7 has a self-shadow to receive.
    if (plane.diffuseAlpha >= 1.0) material.flags |= kGroundShadow | kCastSelfShadow;
    if (!version5) material.flags |= kReceiveSelfShadow;
    return material;
}

// The little-endian bytes of the file, appended in the order of the format.
class PmxBytes {
  public:
    void Byte(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void Word(uint16_t value) {
        Byte(static_cast<uint8_t>(value));
        Byte(static_cast<uint8_t>(value >> 8));
    }
    void Int(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>(bits >> shift));
    }
    void Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Int(static_cast<int32_t>(bits));
    }
    void Floats(std::initializer_list<float> values) {
        for (const float value : values) Float(value);
    }
    // An index of `size` bytes (1, 2 or 4); -1 (none) is all ones in each.
    void Index(int size, int32_t value) {
        for (int i = 0; i < size; ++i)
            Byte(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
    void Text(std::u16string_view text) {
        Int(static_cast<int32_t>(text.size() * 2));
        for (const char16_t unit : text) Word(static_cast<uint16_t>(unit));
    }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// The size of the vertex indices: the smallest unsigned width that holds every vertex's index.
int VertexIndexSize(size_t vertices) {
    if (vertices <= 0xFF) return 1;
    return vertices <= 0xFFFF ? 2 : 4;
}

// UTF-16 of a UTF-8 name; a malformed name (possible outside Windows) as its ASCII form.
std::u16string Utf16OfName(std::string_view utf8) {
    std::u16string text;
    if (Utf16OfUtf8(utf8, &text)) return text;
    return AsciiFormOfName(utf8);
}

// The size of the morph indices (signed): the smallest that holds every morph's index.
int MorphIndexSize(size_t morphs) {
    if (morphs <= 0x7F) return 1;
    return morphs <= 0x7FFF ? 2 : 4;
}

void AppendHeader(PmxBytes* out, int vertexIndexSize, int morphIndexSize = 1) {
    out->Byte('P');
    out->Byte('M');
    out->Byte('X');
    out->Byte(' ');
    out->Float(2.0f);
    // Eight globals: UTF-16LE texts, no additional UVs, then the index sizes of vertices,
    // textures, materials, bones, morphs and rigid bodies.
    const uint8_t globals[] = {8, 0, 0, static_cast<uint8_t>(vertexIndexSize),
                               1, 1, 1, static_cast<uint8_t>(morphIndexSize),
                               1};
    for (const uint8_t value : globals) out->Byte(value);
}

// A corner's position in model units.
float ModelUnits(double accessoryUnits) {
    return static_cast<float>(accessoryUnits * kPmxUnitsPerAccessoryUnit);
}

// The mesh's corners, those from `collapsedFrom` on at the origin (an animation's frames after
// the first, which their morphs open), and its faces.
void AppendMesh(PmxBytes* out, const PlaneMesh& mesh, int vertexIndexSize,
                size_t collapsedFrom = SIZE_MAX) {
    const size_t corners = mesh.position.size();
    out->Int(static_cast<int32_t>(corners));
    for (size_t i = 0; i < corners; ++i) {
        const bool open = i < collapsedFrom;
        out->Floats({open ? ModelUnits(mesh.position[i][0]) : 0.0f,
                     open ? ModelUnits(mesh.position[i][1]) : 0.0f, 0.0f});
        out->Floats({0.0f, 0.0f, -1.0f});
        out->Floats(
            {static_cast<float>(mesh.texCoord[i][0]), static_cast<float>(mesh.texCoord[i][1])});
        out->Byte(0);      // one bone with all the weight
        out->Index(1, 0);  // the root bone
        out->Float(1.0f);  // edge scale
    }
    // Each quad as the accessory's face split from its first corner, in the same turning order,
    // so the front faces where the accessory's does.
    out->Int(static_cast<int32_t>(corners / 4 * 6));
    for (size_t q = 0; q < corners / 4; ++q) {
        const auto first = static_cast<int32_t>(q * 4);
        for (const int32_t corner : {0, 1, 2, 0, 2, 3}) out->Index(vertexIndexSize, first + corner);
    }
}

void AppendMaterial(PmxBytes* out, const PmxMaterial& material, size_t indexCount) {
    out->Text(u"材質");
    out->Text(u"Material");
    out->Floats({1.0f, 1.0f, 1.0f, 1.0f});  // diffuse
    out->Floats({0.0f, 0.0f, 0.0f, 0.0f});  // specular and its strength: no shine
    out->Floats({material.ambient, material.ambient, material.ambient});
    out->Byte(material.flags);
    out->Floats({0.0f, 0.0f, 0.0f, 1.0f, 0.0f});  // edge colour and size, unused without the flag
    out->Index(1, 0);                             // the texture
    out->Index(1, -1);                            // no sphere
    out->Byte(0);                                 // sphere mode: none
    out->Byte(0);                                 // toon from a texture index ...
    out->Index(1, -1);                            // ... none
    out->Text(u"");
    out->Int(static_cast<int32_t>(indexCount));
}

void AppendBone(PmxBytes* out) {
    out->Int(1);
    out->Text(u"全ての親");
    out->Text(u"Root");
    out->Floats({0.0f, 0.0f, 0.0f});
    out->Index(1, -1);  // no parent
    out->Int(0);        // deform layer
    out->Word(kRootBoneFlags);
    out->Index(1, -1);  // no tail bone
}

void AppendFadeMorph(PmxBytes* out) {
    out->Text(u"透明");
    out->Text(u"Fade");
    out->Byte(kMorphPanelOther);
    out->Byte(kMorphKindMaterial);
    out->Int(1);
    out->Index(1, 0);
    out->Byte(kMaterialMorphMultiply);
    // Every factor 1 but the diffuse alpha's, so the full morph leaves the colours and takes
    // the plane out of sight.
    out->Floats({1.0f, 1.0f, 1.0f, 0.0f});        // diffuse
    out->Floats({1.0f, 1.0f, 1.0f, 1.0f});        // specular, strength
    out->Floats({1.0f, 1.0f, 1.0f});              // ambient
    out->Floats({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});  // edge colour, size
    // The texture, sphere and toon tints.
    for (int tint = 0; tint < 3; ++tint) out->Floats({1.0f, 1.0f, 1.0f, 1.0f});
}

// The vertex morph of each frame of an animation whose frames hold `cornersPerFrame` corners each
// in `mesh`, frame after frame: frame i's opens its corners to their places and moves the first
// frame's to the origin; the first frame's moves its own corners by nothing.
void AppendFrameMorphs(PmxBytes* out, const PlaneMesh& mesh, size_t cornersPerFrame,
                       size_t frameCount, int vertexIndexSize) {
    for (size_t frame = 0; frame < frameCount; ++frame) {
        const FrameMorphName name = FrameMorphNameOf(static_cast<int>(frame));
        std::u16string text;
        Utf16OfUtf8(name.utf8, &text);
        out->Text(text);
        std::u16string english = u"Frame";
        for (const char c : std::to_string(frame + 1)) english.push_back(static_cast<char16_t>(c));
        out->Text(english);
        out->Byte(kMorphPanelOther);
        out->Byte(kMorphKindVertex);
        out->Int(static_cast<int32_t>(frame == 0 ? cornersPerFrame : cornersPerFrame * 2));
        for (size_t i = 0; i < cornersPerFrame; ++i) {
            out->Index(vertexIndexSize, static_cast<int32_t>(i));
            const float sign = frame == 0 ? 0.0f : -1.0f;
            out->Floats({sign * ModelUnits(mesh.position[i][0]),
                         sign * ModelUnits(mesh.position[i][1]), 0.0f});
        }
        if (frame == 0) continue;
        for (size_t i = frame * cornersPerFrame; i < (frame + 1) * cornersPerFrame; ++i) {
            out->Index(vertexIndexSize, static_cast<int32_t>(i));
            out->Floats({ModelUnits(mesh.position[i][0]), ModelUnits(mesh.position[i][1]), 0.0f});
        }
    }
}

void AppendDisplayFrames(PmxBytes* out, size_t morphCount = 1, int morphIndexSize = 1) {
    out->Int(2);
    out->Text(u"Root");
    out->Text(u"Root");
    out->Byte(1);  // special frame
    out->Int(1);
    out->Byte(kFrameItemBone);
    out->Index(1, 0);
    out->Text(u"表情");
    out->Text(u"Exp");
    out->Byte(1);
    out->Int(static_cast<int32_t>(morphCount));
    for (size_t morph = 0; morph < morphCount; ++morph) {
        out->Byte(kFrameItemMorph);
        out->Index(morphIndexSize, static_cast<int32_t>(morph));
    }
}

// Reads the text at `*at` of PMX bytes, moving past it; false when it runs past the end.
bool ReadText(std::string_view bytes, size_t* at, std::u16string* text) {
    if (bytes.size() - *at < 4) return false;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[*at + i])) << (8 * i);
    *at += 4;
    if (length % 2 != 0 || length > bytes.size() - *at) return false;
    text->clear();
    for (uint32_t i = 0; i < length; i += 2) {
        text->push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[*at + i]) |
                                              static_cast<uint8_t>(bytes[*at + i + 1]) << 8));
    }
    *at += length;
    return true;
}

// A cursor over a model's bytes being read back, moving forward only.
struct PmxReader {
    std::string_view bytes;
    size_t at = 0;

    bool Skip(size_t count) {
        if (bytes.size() - at < count) return false;
        at += count;
        return true;
    }
    bool Byte(uint8_t* value) {
        if (at >= bytes.size()) return false;
        *value = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    bool Int(uint32_t* value) {
        if (bytes.size() - at < 4) return false;
        *value = 0;
        for (int i = 0; i < 4; ++i)
            *value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool Float(float* value) {
        uint32_t bits = 0;
        if (!Int(&bits)) return false;
        std::memcpy(value, &bits, 4);
        return true;
    }
    bool Floats(std::initializer_list<float*> values) {
        for (float* value : values) {
            if (!Float(value)) return false;
        }
        return true;
    }
    bool Text(std::u16string* text) { return ReadText(bytes, &at, text); }
    // A text that UTF-8 holds.
    bool Utf8Text(std::string* utf8) {
        std::u16string text;
        return Text(&text) && Utf8OfUtf16(text, utf8);
    }
};

// What a model holds that the writer took from the picture and the options: the names, the
// program version of its comment, the corners, the material. The rest follows from these.
struct PmxReading {
    std::string modelName;
    std::string textureName;
    std::string programVersion;
    StoredCorners corners;
    PmxMaterial material{};
};

// The bytes of a vertex after its position: normal, texture coordinate, weight type, bone, edge.
constexpr size_t kVertexNormalBytes = 12;
constexpr size_t kVertexWeightBytes = 1 + 1 + 4;

bool ReadPmxCorners(PmxReader* reader, StoredCorners* corners) {
    uint32_t count = 0;
    if (!reader->Int(&count) || count == 0 || count % 4 != 0 ||
        count > kMaxOutlinePieces * 4 * kMaxEffectFrames) {
        return false;
    }
    corners->positionScale = kPmxUnitsPerAccessoryUnit;
    corners->precision = StoredPrecision::kSingle;
    corners->position.resize(count);
    corners->texCoord.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        float x = 0;
        float y = 0;
        float z = 0;
        float u = 0;
        float v = 0;
        if (!reader->Floats({&x, &y, &z}) || !reader->Skip(kVertexNormalBytes) ||
            !reader->Floats({&u, &v}) || !reader->Skip(kVertexWeightBytes)) {
            return false;
        }
        corners->position[i] = {x, y};
        corners->texCoord[i] = {u, v};
    }
    return true;
}

// The number of frames whose planes the corners hold, keeping the first frame's corners only: a
// model's planes after the first quad with every corner at the origin are an animation's
// frames, each as many corners as the first and all collapsed. 1 for a still picture's corners
// (no quad of a plane is collapsed), 0 for corners that are neither.
int FrameCountOfCorners(StoredCorners* corners) {
    const size_t count = corners->position.size();
    const auto collapsed = [&](size_t corner) {
        return corners->position[corner][0] == 0 && corners->position[corner][1] == 0;
    };
    size_t perFrame = 0;
    while (perFrame < count && !(collapsed(perFrame) && collapsed(perFrame + 1) &&
                                 collapsed(perFrame + 2) && collapsed(perFrame + 3))) {
        perFrame += 4;
    }
    if (perFrame == count) return 1;
    if (perFrame == 0 || count % perFrame != 0 || count / perFrame > size_t{kMaxEffectFrames}) {
        return 0;
    }
    for (size_t i = perFrame; i < count; ++i) {
        if (!collapsed(i)) return 0;
    }
    corners->position.resize(perFrame);
    corners->texCoord.resize(perFrame);
    return static_cast<int>(count / perFrame);
}

// Reads the fields the writer fills from the picture and the options, up to the material's
// flags; whether the rest is the writer's the bytes written again tell.
bool ReadPmx(std::string_view bytes, PmxReading* reading) {
    // The magic and version 2.0, eight globals with UTF-16LE texts and no additional UVs.
    constexpr std::string_view kStart("PMX \x00\x00\x00\x40\x08\x00\x00", 11);
    PmxReader reader{bytes};
    uint8_t vertexIndexSize = 0;
    std::u16string english;
    std::u16string comment;
    if (bytes.substr(0, kStart.size()) != kStart || !reader.Skip(kStart.size()) ||
        !reader.Byte(&vertexIndexSize) || !reader.Skip(5) ||
        !reader.Utf8Text(&reading->modelName) || !reader.Text(&english) || !reader.Text(&comment) ||
        comment.substr(0, kCommentStart.size()) != kCommentStart) {
        return false;
    }
    for (const char16_t unit : comment.substr(kCommentStart.size())) {
        if (unit >= 0x80) return false;
        reading->programVersion.push_back(static_cast<char>(unit));
    }
    uint32_t indices = 0;
    uint32_t textures = 0;
    uint32_t materials = 0;
    float unused = 0;
    std::u16string materialName;
    return reader.Text(&comment) && ReadPmxCorners(&reader, &reading->corners) &&
           reader.Int(&indices) && indices <= bytes.size() &&
           reader.Skip(size_t{indices} * vertexIndexSize) && reader.Int(&textures) &&
           textures == 1 && reader.Utf8Text(&reading->textureName) && reader.Int(&materials) &&
           materials == 1 && reader.Text(&materialName) && reader.Text(&materialName) &&
           reader.Floats({&unused, &unused, &unused, &unused, &unused, &unused, &unused, &unused,
                          &reading->material.ambient, &unused, &unused}) &&
           reader.Byte(&reading->material.flags);
}

// The options whose material the writer writes as the read one; false when none does.
bool MaterialOptionsOf(const PmxMaterial& material, ConversionOptions* options) {
    for (const ConversionOptions& choice : MaterialOptionChoices()) {
        const PmxMaterial written = MaterialOf(PlaneMaterialOf(choice), choice);
        if (written.ambient == material.ambient && written.flags == material.flags) {
            *options = choice;
            return true;
        }
    }
    return false;
}

}  // namespace

std::u16string AsciiFormOfName(std::string_view utf8Name) {
    std::u16string ascii;
    for (size_t i = 0; i < utf8Name.size(); ++i) {
        const auto byte = static_cast<uint8_t>(utf8Name[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            ascii.push_back(static_cast<char16_t>(byte));
        } else if (byte < 0x80 || (byte & 0xC0) == 0xC0) {
            // A control character, or the first byte of a character outside ASCII.
            ascii.push_back(u'_');
        } else if (i == 0 || static_cast<uint8_t>(utf8Name[i - 1]) < 0x80) {
            // A continuation byte with no lead before it, as in a malformed name.
            ascii.push_back(u'_');
        }
    }
    return ascii;
}

PmxFrames PmxFramesOfSheet(const SpriteSheetLayout& sheet, const TextureMapping& sheetTexture) {
    PmxFrames frames;
    for (int i = 0; i < sheet.frameCount; ++i) {
        frames.cells.push_back(FrameCellMapping(sheet, i, sheetTexture));
    }
    return frames;
}

std::string PmxModelBytesNamed(std::string_view modelName, std::string_view textureName, int width,
                               int height, const ConversionOptions& options,
                               const std::vector<PixelRect>& pieces,
                               std::string_view programVersion, const TextureMapping& texture,
                               const PmxFrames& frames) {
    PlaneMesh mesh = BuildPlaneMesh(width, height, options, pieces,
                                    frames.cells.empty() ? texture : frames.cells[0]);
    // An animation's plane once for every frame, each textured by its cell.
    const size_t cornersPerFrame = mesh.position.size();
    for (size_t frame = 1; frame < frames.cells.size(); ++frame) {
        const PlaneMesh copy = BuildPlaneMesh(width, height, options, pieces, frames.cells[frame]);
        mesh.position.insert(mesh.position.end(), copy.position.begin(), copy.position.end());
        mesh.texCoord.insert(mesh.texCoord.end(), copy.texCoord.begin(), copy.texCoord.end());
    }
    const size_t morphCount = 1 + frames.cells.size();
    const int vertexIndexSize = VertexIndexSize(mesh.position.size());
    const int morphIndexSize = MorphIndexSize(morphCount);
    std::u16string comment(kCommentStart);
    for (const char c : programVersion) comment.push_back(static_cast<char16_t>(c));

    PmxBytes out;
    AppendHeader(&out, vertexIndexSize, morphIndexSize);
    out.Text(Utf16OfName(modelName));
    out.Text(AsciiFormOfName(modelName));
    out.Text(comment);
    out.Text(comment);
    AppendMesh(&out, mesh, vertexIndexSize, frames.cells.empty() ? SIZE_MAX : cornersPerFrame);
    out.Int(1);
    out.Text(Utf16OfName(textureName));
    out.Int(1);
    AppendMaterial(&out, MaterialOf(PlaneMaterialOf(options), options),
                   mesh.position.size() / 4 * 6);
    AppendBone(&out);
    out.Int(static_cast<int32_t>(morphCount));
    AppendFadeMorph(&out);
    AppendFrameMorphs(&out, mesh, cornersPerFrame, frames.cells.size(), vertexIndexSize);
    AppendDisplayFrames(&out, morphCount, morphIndexSize);
    out.Int(0);  // rigid bodies
    out.Int(0);  // joints
    return out.Take();
}

std::string PmxModelBytes(const char* picturePath, const char* texturePath, int width, int height,
                          const ConversionOptions& options, const std::vector<PixelRect>& pieces,
                          std::string_view programVersion) {
    return PmxModelBytesNamed(NamesOfPicture(picturePath).baseName, LastPathComponent(texturePath),
                              width, height, options, pieces, programVersion);
}

bool WritePmxModel(const char* pmxPath, std::string_view modelName, std::string_view textureName,
                   int width, int height, const ConversionOptions& options,
                   const std::vector<PixelRect>& pieces) {
    const std::string bytes = PmxModelBytesNamed(modelName, textureName, width, height, options,
                                                 pieces, VELLUMAR_VERSION);
    StdioFile file = OpenFile(pmxPath, "wb");
    if (!file) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return std::fclose(file.release()) == 0;
}

bool WritePmxModelStream(FILE* stream, std::string_view modelName, std::string_view textureName,
                         int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces, const TextureMapping& texture,
                         const PmxFrames& frames) {
    const std::string bytes = PmxModelBytesNamed(modelName, textureName, width, height, options,
                                                 pieces, VELLUMAR_VERSION, texture, frames);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

bool IsOwnPmxContents(std::string_view contents, PmxNames* names) {
    // The names, the version in the comment, the picture's size, the options that shape the model
    // and the pieces are read back from the file and written again: the file is ours only when
    // that gives its bytes.
    if (contents.size() > kLongestOwnPmxBytes) return false;
    PmxReading reading;
    ConversionOptions options;
    if (!ReadPmx(contents, &reading) || !MaterialOptionsOf(reading.material, &options)) {
        return false;
    }
    // An animation's model holds its plane once for every frame, all but the first's collapsed:
    // the first frame's corners tell the layout, the frame count the sheet.
    const int frameCount = FrameCountOfCorners(&reading.corners);
    if (frameCount == 0) return false;
    const std::vector<PlaneLayout> layouts =
        frameCount > 1 ? AnimationPlaneLayoutsOf(reading.corners, frameCount)
                       : PlaneLayoutsOf(reading.corners);
    for (const PlaneLayout& layout : layouts) {
        if (!IsOutlineOfGrid(layout.pieces, layout.width, layout.height)) continue;
        options.textureOrigin = layout.textureOrigin;
        if (PmxModelBytesNamed(reading.modelName, reading.textureName, layout.width, layout.height,
                               options, layout.pieces, reading.programVersion, layout.texture,
                               PmxFramesOfSheet(layout.sheet, layout.sheetTexture)) == contents) {
            if (names != nullptr) *names = PmxNames{reading.modelName, reading.textureName};
            return true;
        }
    }
    return false;
}
