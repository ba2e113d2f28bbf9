// Fuzz target for the own-file checks: the same bytes as an accessory, a model, an effect and a
// motion file found at an output's target. Beyond no crash, leak, undefined behaviour or time-out
// it checks what must hold of every file a check takes as this program's own:
// - each check is a pure function of the bytes (asked twice, it answers the same, names too);
// - no bytes are two kinds of own file at once (the four formats start differently);
// - an own file is whole: one byte more at its end, or its last byte dropped, is not own;
// - an own accessory names a non-empty texture, quoted in its TextureFilename, and its mesh, read
//   by a separate line reader, holds whole quads, a face for each, textured inside the texture;
// - an own model, walked to its end by a separate reader of PMX 2.0, is a well-formed model of
//   whole quads, two triangles each, every index in range, textured inside the texture, whose
//   names are the ones the check gives (non-empty);
// - an own motion has exactly the length its key count gives, and the model name of its field.
// And the other way round: the input's first bytes choose a picture's size, options, outline and
// animation, and the accessory, model, effect and motion written for them must each be taken as
// own by its check (with the names written) and by no other, and hold all of the above.
// With VELLUMAR_FUZZ_VERBOSE set, the kind of own file the input is goes to standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/accessory_writer.h"
#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/animation_timing.h"
#include "engine/effect_writer.h"
#include "engine/outline_mesh.h"
#include "engine/pmx_writer.h"
#include "engine/text_sink.h"
#include "fuzz/reader_target.h"
#include "image/pow2.h"
#include "image/sprite_sheet.h"
#include "image/texture_shape.h"

namespace {

// --- the accessory, read line by line ---------------------------------------------------------

// The number that starts the line after the first line equal to `header`, or -1.
long CountAfterLine(std::string_view text, std::string_view header, size_t* lineEnd) {
    const size_t at = text.find(header);
    if (at == std::string_view::npos) return -1;
    size_t i = at + header.size();
    while (i < text.size() && text[i] == ' ') ++i;
    long count = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9; ++i, ++digits) {
        count = count * 10 + (text[i] - '0');
    }
    if (digits == 0 || i >= text.size() || text[i] != ';') return -1;
    *lineEnd = i + 1;
    return count;
}

// A decimal number as the writer prints it ("0.041667"), from `*at`; false when there is none.
bool DecimalAt(std::string_view text, size_t* at, double* value) {
    size_t i = *at;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
    if (i == start) return false;
    *value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
    *at = i;
    return true;
}

void CheckOwnAccessory(std::string_view bytes, const std::string& textureName) {
    if (textureName.empty()) ContractBroken("own accessory without a texture name");
    const std::string quoted = "TextureFilename {\r\n    \"" + textureName + "\";\r\n";
    if (bytes.find(quoted) == std::string_view::npos) {
        ContractBroken("own accessory's texture name is not its TextureFilename");
    }
    size_t at = 0;
    const long vertices = CountAfterLine(bytes, "\r\nMesh {\r\n", &at);
    if (vertices <= 0 || vertices % 4 != 0) ContractBroken("own accessory of broken quads");
    // The rest of the count's line and the vertices' lines, then the face count: a face of four
    // corners for each quad.
    for (long i = 0; i <= vertices && at != std::string_view::npos; ++i) {
        at = bytes.find('\n', at + 1);
    }
    size_t facesEnd = 0;
    if (at == std::string_view::npos ||
        CountAfterLine(bytes.substr(at), "\n", &facesEnd) != vertices / 4) {
        ContractBroken("own accessory's faces are not one a quad");
    }
    size_t coords = 0;
    if (CountAfterLine(bytes, "\r\n MeshTextureCoords {\r\n", &coords) != vertices) {
        ContractBroken("own accessory's texture coordinates are not one a vertex");
    }
    for (long i = 0; i < vertices; ++i) {
        coords = bytes.find('\n', coords);
        if (coords == std::string_view::npos) {
            ContractBroken("own accessory cut in its coordinates");
        }
        ++coords;
        double u = -1;
        double v = -1;
        if (!DecimalAt(bytes, &coords, &u) || bytes.substr(coords++, 1) != ";" ||
            !DecimalAt(bytes, &coords, &v) || u < 0 || u > 1 || v < 0 || v > 1) {
            ContractBroken("own accessory textured outside its texture");
        }
    }
}

// --- the model, walked as PMX 2.0 --------------------------------------------------------------

struct PmxWalk {
    std::string_view bytes;
    size_t at = 0;
    bool ok = true;

    bool Take(size_t count, const char** start = nullptr) {
        if (!ok || count > bytes.size() - at) return ok = false;
        if (start != nullptr) *start = bytes.data() + at;
        at += count;
        return true;
    }
    uint32_t U8() {
        const char* p = nullptr;
        return Take(1, &p) ? static_cast<uint8_t>(*p) : 0;
    }
    uint32_t U32() {
        const char* p = nullptr;
        if (!Take(4, &p)) return 0;
        uint32_t value = 0;
        std::memcpy(&value, p, 4);
        return value;
    }
    float F32() {
        const uint32_t bits = U32();
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void Floats(int count) { Take(size_t(count) * 4); }
    // An index of `size` bytes: unsigned for vertices, signed (-1: none) for the others.
    int64_t Index(uint32_t size, bool isVertex) {
        const char* p = nullptr;
        if ((size != 1 && size != 2 && size != 4) || !Take(size, &p)) return ok = false;
        if (size == 1) return isVertex ? int64_t(uint8_t(*p)) : int64_t(int8_t(*p));
        if (size == 2) {
            uint16_t value = 0;
            std::memcpy(&value, p, 2);
            return isVertex ? int64_t(value) : int64_t(int16_t(value));
        }
        int32_t value = 0;
        std::memcpy(&value, p, 4);
        return value;
    }
    // Checks an index read with Index against a count: within it, or -1 where none may be.
    void InRange(int64_t index, uint64_t count, bool noneAllowed) {
        if (!(index >= 0 && uint64_t(index) < count) && !(noneAllowed && index == -1)) ok = false;
    }
    // A text of UTF-16LE units, as UTF-8.
    std::string Text() {
        const uint32_t length = U32();
        const char* p = nullptr;
        if (length % 2 != 0 || !Take(length, &p)) return ok = false, std::string();
        std::string utf8;
        for (uint32_t i = 0; i < length; i += 2) {
            uint32_t unit = uint8_t(p[i]) | uint32_t(uint8_t(p[i + 1])) << 8;
            if (unit >= 0xDC00 && unit < 0xE000) return ok = false, std::string();
            if (unit >= 0xD800 && unit < 0xDC00) {
                i += 2;
                const uint32_t low =
                    i < length ? uint8_t(p[i]) | uint32_t(uint8_t(p[i + 1])) << 8 : 0;
                if (low < 0xDC00 || low >= 0xE000) return ok = false, std::string();
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            if (unit < 0x80) {
                utf8.push_back(char(unit));
            } else if (unit < 0x800) {
                utf8.push_back(char(0xC0 | unit >> 6));
                utf8.push_back(char(0x80 | (unit & 0x3F)));
            } else if (unit < 0x10000) {
                utf8.push_back(char(0xE0 | unit >> 12));
                utf8.push_back(char(0x80 | (unit >> 6 & 0x3F)));
                utf8.push_back(char(0x80 | (unit & 0x3F)));
            } else {
                utf8.push_back(char(0xF0 | unit >> 18));
                utf8.push_back(char(0x80 | (unit >> 12 & 0x3F)));
                utf8.push_back(char(0x80 | (unit >> 6 & 0x3F)));
                utf8.push_back(char(0x80 | (unit & 0x3F)));
            }
        }
        return utf8;
    }
};

void CheckOwnModel(std::string_view bytes, const PmxNames& names) {
    if (names.model.empty() || names.texture.empty()) ContractBroken("own model without names");
    PmxWalk pmx{bytes};
    const char* magic = nullptr;
    if (!pmx.Take(4, &magic) || std::memcmp(magic, "PMX ", 4) != 0 || pmx.F32() != 2.0f ||
        pmx.U8() != 8 || pmx.U8() != 0 || pmx.U8() != 0) {
        ContractBroken("own model is not a PMX 2.0 model of UTF-16 texts");
    }
    const uint32_t vertexSize = pmx.U8();
    const uint32_t textureSize = pmx.U8();
    const uint32_t materialSize = pmx.U8();
    const uint32_t boneSize = pmx.U8();
    const uint32_t morphSize = pmx.U8();
    const uint32_t rigidSize = pmx.U8();
    const std::string modelName = pmx.Text();
    pmx.Text();
    pmx.Text();
    pmx.Text();
    if (!pmx.ok || modelName != names.model) ContractBroken("own model's name is not the one read");

    const uint32_t vertices = pmx.U32();
    if (vertices == 0 || vertices % 4 != 0) ContractBroken("own model of broken quads");
    for (uint32_t i = 0; i < vertices && pmx.ok; ++i) {
        pmx.Floats(6);  // position, normal
        const float u = pmx.F32();
        const float v = pmx.F32();
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) {
            ContractBroken("own model textured outside its texture");
        }
        const uint32_t weight = pmx.U8();
        const int bones[] = {1, 2, 4, 2, 4};
        if (weight > 4) ContractBroken("own model's vertex of an unknown weight type");
        for (int b = 0; b < bones[weight]; ++b) pmx.Index(boneSize, false);
        const int weightFloats[] = {0, 1, 4, 10, 4};
        pmx.Floats(weightFloats[weight] + 1);  // the weights, then the edge scale
    }
    const uint32_t corners = pmx.U32();
    if (uint64_t(corners) != uint64_t(vertices) / 4 * 6) {
        ContractBroken("own model's faces are not two triangles a quad");
    }
    for (uint32_t i = 0; i < corners && pmx.ok; ++i) {
        pmx.InRange(pmx.Index(vertexSize, true), vertices, false);
    }
    const uint32_t textures = pmx.U32();
    std::string textureName;
    for (uint32_t i = 0; i < textures && pmx.ok; ++i) textureName = pmx.Text();
    if (!pmx.ok || textures != 1 || textureName != names.texture) {
        ContractBroken("own model's texture is not the one read");
    }
    const uint32_t materials = pmx.U32();
    uint64_t materialCorners = 0;
    for (uint32_t i = 0; i < materials && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.Floats(4 + 3 + 1 + 3);
        pmx.U8();       // flags
        pmx.Floats(5);  // edge colour, edge size
        pmx.InRange(pmx.Index(textureSize, false), textures, true);
        pmx.InRange(pmx.Index(textureSize, false), textures, true);
        pmx.U8();  // sphere mode
        if (pmx.U8() == 0) {
            pmx.InRange(pmx.Index(textureSize, false), textures, true);
        } else {
            pmx.U8();
        }
        pmx.Text();
        materialCorners += pmx.U32();
    }
    if (materialCorners != corners) ContractBroken("own model's materials do not cover its faces");
    const uint32_t bones = pmx.U32();
    for (uint32_t i = 0; i < bones && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.Floats(3);
        pmx.InRange(pmx.Index(boneSize, false), bones, true);
        pmx.U32();  // layer
        const uint32_t flagsLow = pmx.U8();
        const uint32_t flags = flagsLow | pmx.U8() << 8;
        if ((flags & 0x1) != 0) {
            pmx.InRange(pmx.Index(boneSize, false), bones, true);
        } else {
            pmx.Floats(3);
        }
        if ((flags & 0x300) != 0) {
            pmx.InRange(pmx.Index(boneSize, false), bones, true);
            pmx.Floats(1);
        }
        if ((flags & 0x400) != 0) pmx.Floats(3);
        if ((flags & 0x800) != 0) pmx.Floats(6);
        if ((flags & 0x2000) != 0) pmx.U32();
        if ((flags & 0x20) != 0) {
            pmx.InRange(pmx.Index(boneSize, false), bones, false);
            pmx.Floats(2);  // loops, angle
            const uint32_t links = pmx.U32();
            for (uint32_t k = 0; k < links && pmx.ok; ++k) {
                pmx.InRange(pmx.Index(boneSize, false), bones, false);
                if (pmx.U8() != 0) pmx.Floats(6);
            }
        }
    }
    const uint32_t morphs = pmx.U32();
    for (uint32_t i = 0; i < morphs && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.U8();  // panel
        const uint32_t type = pmx.U8();
        const uint32_t offsets = pmx.U32();
        for (uint32_t k = 0; k < offsets && pmx.ok; ++k) {
            switch (type) {
                case 0:  // group
                case 9:  // flip
                    pmx.InRange(pmx.Index(morphSize, false), morphs, false);
                    pmx.Floats(1);
                    break;
                case 1:  // vertex
                    pmx.InRange(pmx.Index(vertexSize, true), vertices, false);
                    pmx.Floats(3);
                    break;
                case 2:  // bone
                    pmx.InRange(pmx.Index(boneSize, false), bones, false);
                    pmx.Floats(7);
                    break;
                case 3:  // texture coordinates and the additional ones
                case 4:
                case 5:
                case 6:
                case 7:
                    pmx.InRange(pmx.Index(vertexSize, true), vertices, false);
                    pmx.Floats(4);
                    break;
                case 8:  // material
                    pmx.InRange(pmx.Index(materialSize, false), materials, true);
                    pmx.U8();
                    pmx.Floats(28);
                    break;
                case 10:  // impulse
                    pmx.Index(rigidSize, false);
                    pmx.U8();
                    pmx.Floats(6);
                    break;
                default:
                    ContractBroken("own model's morph of an unknown type");
            }
        }
    }
    const uint32_t displayFrames = pmx.U32();
    for (uint32_t i = 0; i < displayFrames && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.U8();
        const uint32_t elements = pmx.U32();
        for (uint32_t k = 0; k < elements && pmx.ok; ++k) {
            if (pmx.U8() == 0) {
                pmx.InRange(pmx.Index(boneSize, false), bones, false);
            } else {
                pmx.InRange(pmx.Index(morphSize, false), morphs, false);
            }
        }
    }
    const uint32_t rigidBodies = pmx.U32();
    for (uint32_t i = 0; i < rigidBodies && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.InRange(pmx.Index(boneSize, false), bones, true);
        pmx.Take(1 + 2 + 1);  // group, mask, shape
        pmx.Floats(9 + 5);
        pmx.U8();
    }
    const uint32_t joints = pmx.U32();
    for (uint32_t i = 0; i < joints && pmx.ok; ++i) {
        pmx.Text();
        pmx.Text();
        pmx.U8();
        pmx.InRange(pmx.Index(rigidSize, false), rigidBodies, true);
        pmx.InRange(pmx.Index(rigidSize, false), rigidBodies, true);
        pmx.Floats(24);
    }
    if (!pmx.ok || pmx.at != bytes.size()) {
        ContractBroken("own model is not a whole, well-formed PMX model");
    }
}

// --- the motion ---------------------------------------------------------------------------------

void CheckOwnMotion(std::string_view bytes, const std::string& modelName) {
    // The magic (30 bytes), the model's name (20), no bone keys, the morph keys of 23 bytes each,
    // no camera, light, shadow or IK keys.
    uint32_t keys = 0;
    if (bytes.size() >= 58) std::memcpy(&keys, bytes.data() + 54, 4);
    if (bytes.size() < 58 || bytes.substr(0, 25) != "Vocaloid Motion Data 0002" ||
        bytes.size() != 58 + uint64_t(keys) * 23 + 16 ||
        bytes.substr(bytes.size() - 16) !=
            std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)) {
        ContractBroken("own motion is not a motion of morph keys only");
    }
    const std::string_view field = bytes.substr(30, 20);
    if (field.substr(0, field.find('\0')) != modelName) {
        ContractBroken("own motion's model name is not its field");
    }
}

// --- all four ----------------------------------------------------------------------------------

// The four checks, each asked for the name it gives (the model's two as one text).
struct OwnAnswer {
    bool own = false;
    std::string name;
};

OwnAnswer AskAccessory(std::string_view bytes) {
    OwnAnswer answer;
    answer.own = IsOwnAccessoryText(bytes, &answer.name);
    return answer;
}
OwnAnswer AskModel(std::string_view bytes) {
    OwnAnswer answer;
    PmxNames names;
    answer.own = IsOwnPmxContents(bytes, &names);
    answer.name = names.model + '\0' + names.texture;
    return answer;
}
OwnAnswer AskEffect(std::string_view bytes) {
    return {IsOwnEffectText(bytes), ""};
}
OwnAnswer AskMotion(std::string_view bytes) {
    OwnAnswer answer;
    answer.own = IsOwnMotionContents(bytes, &answer.name);
    return answer;
}

struct OwnCheck {
    const char* kind;
    OwnAnswer (*ask)(std::string_view);
};
constexpr OwnCheck kChecks[] = {
    {"accessory", AskAccessory},
    {"model", AskModel},
    {"effect", AskEffect},
    {"motion", AskMotion},
};

[[noreturn]] void CheckBroken(const char* kind, const char* what) {
    std::fprintf(stderr, "%s check: ", kind);
    ContractBroken(what);
}

// What holds of every own file of kind `kind` (an index of kChecks), `name` the one its check
// gave: whole, and what the kind's own reader tells of it.
void CheckOwnFile(int kind, std::string_view bytes, const std::string& name) {
    const OwnCheck& check = kChecks[kind];
    const std::string longer = std::string(bytes) + bytes.back();
    if (check.ask(longer).own || check.ask(bytes.substr(0, bytes.size() - 1)).own) {
        CheckBroken(check.kind, "own file with a byte more or less is still own");
    }
    if (check.ask == AskAccessory) CheckOwnAccessory(bytes, name);
    if (check.ask == AskModel) {
        const size_t split = name.find('\0');
        CheckOwnModel(bytes, PmxNames{name.substr(0, split), name.substr(split + 1)});
    }
    if (check.ask == AskMotion) CheckOwnMotion(bytes, name);
}

// --- files written for the input's first bytes ---------------------------------------------------

// A picture, its options and its animation, read from the input's first bytes.
struct WrittenCase {
    int width = 0;  // the picture's, or one frame's
    int height = 0;
    ConversionOptions options;
    std::vector<PixelRect> pieces;
    TextureMapping texture;   // the still picture's texture, or the animation's sheet's
    SpriteSheetLayout sheet;  // frameCount 0: a still picture
    std::vector<int> delaysMs;
    int plays = 1;
};

struct ByteSource {
    std::string_view bytes;
    size_t at = 0;
    uint32_t Next() { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : 0; }
    uint32_t Next16() {
        const uint32_t low = Next();
        return low | Next() << 8;
    }
};

// The outline of a width x height picture whose pixels are visible as the source's bits say.
std::vector<PixelRect> OutlineOfBits(ByteSource* source, int width, int height) {
    const size_t pixels = size_t(width) * size_t(height);
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[pixels * 4]());
    uint32_t bits = 0;
    for (size_t i = 0; i < pixels; ++i) {
        if (i % 8 == 0) bits = source->Next();
        rgba[i * 4 + 3] = (bits >> (i % 8) & 1) != 0 ? 255 : 0;
    }
    return TraceOutline(rgba.get(), width, height).pieces;
}

// False when the bytes choose sides the conversion refuses.
bool ReadWrittenCase(std::string_view bytes, WrittenCase* c) {
    ByteSource source{bytes};
    // Reading the written files back costs milliseconds under the sanitizers, an animation's
    // tens (its sheets are searched), against a millisecond or two for the checks of any bytes:
    // a still picture for one input in eight and an animation for one in 32 keep most of the
    // fuzzer's time on those.
    const uint32_t what = source.Next();
    if (what % 8 != 0 && what % 32 != 1) return false;
    const bool animated = what % 32 == 1;
    const uint32_t shape = source.Next();
    const bool outline = (shape & 1) != 0;
    TextureShape textureShape;
    const PowerOfTwoMode modes[] = {PowerOfTwoMode::kKeep, PowerOfTwoMode::kPad,
                                    PowerOfTwoMode::kScale, PowerOfTwoMode::kKeep};
    textureShape.powerOfTwo = modes[shape >> 2 & 3];
    const int largestSides[] = {0, 2048, 4096, 8192};
    textureShape.largestSide = largestSides[shape >> 4 & 3];
    c->options.textureOrigin = 1 + int(source.Next() % 9);
    const uint32_t material = source.Next();
    c->options.mmdVersion = (material & 1) != 0 ? 5 : 7;
    c->options.lightingOff = int(material >> 1 & 1);
    c->options.selfShadowLevel = int(material >> 2 & 3) % 3;
    c->options.castShadowAlpha = (material & 16) != 0 ? kCastShadowOffAlpha : 1.0f;
    const int effectKinds[] = {kEffectNormal, kEffectBillboard};
    c->options.effectKind = effectKinds[material >> 5 & 1];
    c->options.effectLightingOff = int(material >> 6 & 1);
    c->options.effectAntiAliasOff = int(material >> 7 & 1);
    // Outlines and frames on small pictures, so that the bits reach every pixel and the frames'
    // corners stay few. A side of one pixel, or of many thousands, makes the plane's sides
    // costly to search for (a tenth of a second under the sanitizers): the unit tests' cases.
    const uint32_t sideLimit = outline ? (animated ? 24 : 48) : animated ? 256 : 4096;
    c->width = 2 + int(source.Next16() % (sideLimit - 1));
    c->height = 2 + int(source.Next16() % (sideLimit - 1));
    if (outline) c->pieces = OutlineOfBits(&source, c->width, c->height);
    if (!animated) {
        // The copy's shape, as the conversion gives it: nothing when the picture is its texture.
        const TextureSides sides = ShapedTextureSides(c->width, c->height, textureShape);
        if (sides.width < 1 || sides.height < 1) return false;
        if (sides.width != c->width || sides.height != c->height ||
            sides.resampledWidth != c->width || sides.resampledHeight != c->height) {
            const PaddedExtent extent = PictureExtentInCanvas(
                sides.resampledWidth, sides.resampledHeight, sides.width, sides.height);
            c->texture = TextureMapping{extent.u, extent.v, sides.width, sides.height};
        }
        return true;
    }
    // The frames on a sheet within the largest side, always padded to powers of two.
    // Up to 16 frames: each more frame is as many more corners to read back.
    const int frames = 2 + int(source.Next() % 15);
    const int largestSide =
        textureShape.largestSide > 0 ? textureShape.largestSide : kSpriteSheetLargestSide;
    if (!ChooseSpriteSheetLayout(c->width, c->height, frames, largestSide, &c->sheet)) return false;
    const int paddedWidth = NextPowerOfTwo(c->sheet.sheetWidth);
    const int paddedHeight = NextPowerOfTwo(c->sheet.sheetHeight);
    if (paddedWidth != c->sheet.sheetWidth || paddedHeight != c->sheet.sheetHeight) {
        const PaddedExtent extent = PictureExtentInCanvas(c->sheet.sheetWidth, c->sheet.sheetHeight,
                                                          paddedWidth, paddedHeight);
        c->texture = TextureMapping{extent.u, extent.v, paddedWidth, paddedHeight};
    }
    for (int i = 0; i < frames; ++i) c->delaysMs.push_back(20 + 10 * int(source.Next() % 50));
    c->plays = int(source.Next() % 4);
    // An animation gets its effect even when none is chosen.
    if ((shape & 2) != 0) c->options.effectKind = kEffectNone;
    c->options.animateSeconds = 1 + int(source.Next() % 3);
    return true;
}

// The bytes a writer writes to a stream.
template <typename Write>
std::string StreamBytes(Write write) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    if (stream == nullptr) ContractBroken("no memory stream");
    const bool written = write(stream);
    std::fclose(stream);
    std::string bytes(buffer, length);
    std::free(buffer);
    if (!written) ContractBroken("a writer failed on a memory stream");
    return bytes;
}

void CheckWrittenFiles(std::string_view input) {
    WrittenCase c;
    if (!ReadWrittenCase(input, &c)) return;
    struct Written {
        int kind;
        std::string bytes;
        std::string name;
    };
    std::vector<Written> files;
    const std::string version = "1.2.3";
    if (c.sheet.frameCount == 0) {
        files.push_back({0, StreamBytes([&](FILE* stream) {
                             return WriteAccessoryTextStream(stream, "t.png", c.width, c.height,
                                                             c.options, c.pieces, c.texture);
                         }),
                         "t.png"});
        files.push_back({1,
                         PmxModelBytesNamed("m", "t.png", c.width, c.height, c.options, c.pieces,
                                            version, c.texture),
                         std::string("m\0t.png", 7)});
        files.push_back({2, StreamBytes([&](FILE* stream) {
                             return WriteEffectStream(stream, c.options.effectKind,
                                                      c.options.effectLightingOff,
                                                      c.options.effectAntiAliasOff);
                         }),
                         ""});
    } else {
        const PmxFrames frames = PmxFramesOfSheet(c.sheet, c.texture);
        const FrameTable table = MakeFrameTable(c.delaysMs, c.plays);
        const int textureWidth = c.texture.width > 0 ? c.texture.width : c.sheet.sheetWidth;
        const int textureHeight = c.texture.height > 0 ? c.texture.height : c.sheet.sheetHeight;
        files.push_back({0, StreamBytes([&](FILE* stream) {
                             return WriteAccessoryTextStream(stream, "t.png", c.width, c.height,
                                                             c.options, c.pieces, frames.cells[0]);
                         }),
                         "t.png"});
        files.push_back({1,
                         PmxModelBytesNamed("m", "t.png", c.width, c.height, c.options, c.pieces,
                                            version, TextureMapping{}, frames),
                         std::string("m\0t.png", 7)});
        const std::string piece = AnimationEffectPiece(table, c.sheet, textureWidth, textureHeight);
        if (piece.empty()) ContractBroken("no effect piece for an animation the sheet holds");
        files.push_back({2, StreamBytes([&](FILE* stream) {
                             return WriteCrLfTextStream(
                                 stream, AnimatedEffectText(c.options.effectKind,
                                                            c.options.effectLightingOff,
                                                            c.options.effectAntiAliasOff, piece));
                         }),
                         ""});
        files.push_back({3, AnimationMotionBytes("m", table, c.options.animateSeconds), "m"});
    }
    for (const Written& file : files) {
        for (int kind = 0; kind < 4; ++kind) {
            const OwnAnswer answer = kChecks[kind].ask(file.bytes);
            if (answer.own != (kind == file.kind)) {
                std::fprintf(stderr, "%s written for %dx%d (%d frames): ", kChecks[file.kind].kind,
                             c.width, c.height, c.sheet.frameCount);
                CheckBroken(kChecks[kind].kind, kind == file.kind ? "a written file is not own"
                                                                  : "a written file of another "
                                                                    "kind is own");
            }
            if (answer.own && answer.name != file.name) {
                CheckBroken(kChecks[kind].kind, "a written file's names are not the ones written");
            }
        }
        CheckOwnFile(file.kind, file.bytes, file.name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int ownKinds = 0;
    for (int kind = 0; kind < 4; ++kind) {
        const OwnCheck& check = kChecks[kind];
        const OwnAnswer answer = check.ask(bytes);
        const OwnAnswer again = check.ask(bytes);
        if (again.own != answer.own || (answer.own && again.name != answer.name)) {
            CheckBroken(check.kind, "two answers for the same bytes");
        }
        if (!answer.own) continue;
        ++ownKinds;
        if (std::getenv("VELLUMAR_FUZZ_VERBOSE") != nullptr) {
            std::fprintf(stderr, "own %s\n", check.kind);
        }
        CheckOwnFile(kind, bytes, answer.name);
    }
    if (ownKinds > 1) ContractBroken("the same bytes own files of two kinds");
    CheckWrittenFiles(bytes);
    return 0;
}
