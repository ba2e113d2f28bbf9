#include "engine/accessory_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/name_rules.h"
#include "engine/platform.h"
#include "engine/text_sink.h"
#include "image/diagnostics.h"
#include "image/file_handle.h"

namespace {

// Units per pixel: the single-precision 0.15 divided by 100 in double precision, and its exact
// half. Written as bit patterns so that no compiler rounds them another way.
constexpr double kUnitsPerPixel = std::bit_cast<double>(uint64_t{0x3F589374CCCCCCCD});
constexpr double kHalfUnitsPerPixel = std::bit_cast<double>(uint64_t{0x3F489374CCCCCCCD});
static_assert(kHalfUnitsPerPixel * 2 == kUnitsPerPixel);

// Per-pixel factors that place the rectangle around its origin: x of the left and right edges
// (times the width), y of the top and bottom edges (times the height).
struct Anchor {
    double left;
    double right;
    double top;
    double bottom;
};
constexpr double kS = kUnitsPerPixel;
constexpr double kH = kHalfUnitsPerPixel;
constexpr Anchor kAnchors[9] = {
    {-kS, 0, 0, -kS},    // 1 top right
    {-kH, kH, 0, -kS},   // 2 top centre
    {0, kS, 0, -kS},     // 3 top left
    {-kS, 0, kH, -kH},   // 4 right middle
    {-kH, kH, kH, -kH},  // 5 centre
    {0, kS, kH, -kH},    // 6 left middle
    {-kS, 0, kS, 0},     // 7 bottom right
    {-kH, kH, kS, 0},    // 8 bottom centre
    {0, kS, kS, 0},      // 9 bottom left
};

const Anchor& AnchorOf(int textureOrigin) {
    const bool known = textureOrigin >= kOriginTopRight && textureOrigin <= kOriginBottomLeft;
    return kAnchors[(known ? textureOrigin : kOriginCenter) - 1];
}

// The standard templates the file declares before its data, in the order of the file.
struct Template {
    const char* name;
    const char* guid;
    const char* members;  // one declaration per line
};
constexpr Template kTemplates[] = {
    {"Header", "3D82AB43-62DA-11cf-AB39-0020AF71E433", "WORD major;\nWORD minor;\nDWORD flags;"},
    {"Vector", "3D82AB5E-62DA-11cf-AB39-0020AF71E433", "FLOAT x;\nFLOAT y;\nFLOAT z;"},
    {"Coords2d", "F6F23F44-7686-11cf-8F52-0040333594A3", "FLOAT u;\nFLOAT v;"},
    {"Matrix4x4", "F6F23F45-7686-11cf-8F52-0040333594A3", "array FLOAT matrix[16];"},
    {"ColorRGBA", "35FF44E0-6C7C-11cf-8F52-0040333594A3",
     "FLOAT red;\nFLOAT green;\nFLOAT blue;\nFLOAT alpha;"},
    {"ColorRGB", "D3E16E81-7835-11cf-8F52-0040333594A3", "FLOAT red;\nFLOAT green;\nFLOAT blue;"},
    {"IndexedColor", "1630B820-7842-11cf-8F52-0040333594A3", "DWORD index;\nColorRGBA indexColor;"},
    {"Boolean", "4885AE61-78E8-11cf-8F52-0040333594A3", "WORD truefalse;"},
    {"Boolean2d", "4885AE63-78E8-11cf-8F52-0040333594A3", "Boolean u;\nBoolean v;"},
    {"MaterialWrap", "4885AE60-78E8-11cf-8F52-0040333594A3", "Boolean u;\nBoolean v;"},
    {"TextureFilename", "A42790E1-7810-11cf-8F52-0040333594A3", "STRING filename;"},
    {"Material", "3D82AB4D-62DA-11cf-AB39-0020AF71E433",
     "ColorRGBA faceColor;\nFLOAT power;\nColorRGB specularColor;\nColorRGB emissiveColor;\n"
     "[...]"},
    {"MeshFace", "3D82AB5F-62DA-11cf-AB39-0020AF71E433",
     "DWORD nFaceVertexIndices;\narray DWORD faceVertexIndices[nFaceVertexIndices];"},
    {"MeshFaceWraps", "4885AE62-78E8-11cf-8F52-0040333594A3",
     "DWORD nFaceWrapValues;\nBoolean2d faceWrapValues;"},
    {"MeshTextureCoords", "F6F23F40-7686-11cf-8F52-0040333594A3",
     "DWORD nTextureCoords;\narray Coords2d textureCoords[nTextureCoords];"},
    {"MeshMaterialList", "F6F23F42-7686-11cf-8F52-0040333594A3",
     "DWORD nMaterials;\nDWORD nFaceIndexes;\narray DWORD faceIndexes[nFaceIndexes];\n"
     "[Material]"},
    {"MeshNormals", "F6F23F43-7686-11cf-8F52-0040333594A3",
     "DWORD nNormals;\narray Vector normals[nNormals];\nDWORD nFaceNormals;\n"
     "array MeshFace faceNormals[nFaceNormals];"},
    {"MeshVertexColors", "1630B821-7842-11cf-8F52-0040333594A3",
     "DWORD nVertexColors;\narray IndexedColor vertexColors[nVertexColors];"},
    {"Mesh", "3D82AB44-62DA-11cf-AB39-0020AF71E433",
     "DWORD nVertices;\narray Vector vertices[nVertices];\nDWORD nFaces;\n"
     "array MeshFace faces[nFaces];\n[...]"},
};

// The value rounded to single precision. The rounding goes through memory: GCC 12's vectoriser
// at -O2 drops a float conversion that is widened again at once, which changes printed digits
// (a 1600-pixel side gives 0.000313 instead of 0.000312).
double RoundToSingle(double value) {
    const volatile float rounded = static_cast<float>(value);
    return rounded;
}

// The rectangle's corners, each quad's corner placed and textured by the one map from pixel
// edges to positions and texture coordinates that the rectangle's corners define; the whole
// picture as one piece gives the rectangle itself.
}  // namespace

AccessoryMesh BuildAccessoryMesh(int width, int height, const ConversionOptions& options,
                                 const std::vector<PixelRect>& pieces) {
    AccessoryMesh mesh{};
    const Anchor& anchor = AnchorOf(options.textureOrigin);
    const double left = width * anchor.left;
    const double right = width * anchor.right;
    const double top = height * anchor.top;
    const double bottom = height * anchor.bottom;

    // Half a texel inwards from each edge, the offsets rounded to single precision.
    const double hu = RoundToSingle(0.5 / width);
    const double hv = RoundToSingle(0.5 / height);
    // Pixel edge x (0 to width) and y (0 to height) to position and texture coordinate; the
    // picture's own edges give exactly the rectangle's numbers.
    auto corner = [&](int x, int y) {
        const bool rightEdge = x == width;
        const bool bottomEdge = y == height;
        const double fx = static_cast<double>(x) / width;
        const double fy = static_cast<double>(y) / height;
        mesh.position.push_back({x == 0      ? left
                                 : rightEdge ? right
                                             : left + (right - left) * fx,
                                 y == 0       ? top
                                 : bottomEdge ? bottom
                                              : top + (bottom - top) * fy});
        mesh.texCoord.push_back({x == 0      ? hu
                                 : rightEdge ? 1.0 - hu
                                             : hu + (1.0 - 2 * hu) * fx,
                                 y == 0       ? hv
                                 : bottomEdge ? 1.0 - hv
                                              : hv + (1.0 - 2 * hv) * fy});
    };
    const std::vector<PixelRect> whole = {PixelRect{0, 0, width, height}};
    for (const PixelRect& piece : pieces.empty() ? whole : pieces) {
        corner(piece.left, piece.top);
        corner(piece.right, piece.top);
        corner(piece.right, piece.bottom);
        corner(piece.left, piece.bottom);
    }

    const bool version5 = options.mmdVersion == 5;
    mesh.normalZ = version5 && options.lightingOff == 1 ? 0.0 : -1.0;
    mesh.diffuseAlpha = version5 ? 1.0 : static_cast<double>(options.castShadowAlpha);
    if (version5) {
        mesh.emissive = 1.0;
    } else if (options.selfShadowLevel == kShadowNormal) {
        mesh.emissive = 0.6;
    } else if (options.selfShadowLevel == kShadowSlight) {
        mesh.emissive = 0.75;
    } else {
        mesh.emissive = 0.3;
    }
    return mesh;
}

namespace {

// Appends printf-formatted text; every number of the file goes through "%.6f" here.
void AppendFormat(std::string* text, const char* format, ...) VELLUMAR_PRINTF(2, 3);
void AppendFormat(std::string* text, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0) text->append(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
}

void AppendTemplates(std::string* text) {
    for (const Template& entry : kTemplates) {
        AppendFormat(text, "template %s {\n <%s>\n ", entry.name, entry.guid);
        for (const char* c = entry.members; *c != '\0'; ++c) {
            text->push_back(*c);
            if (*c == '\n') text->push_back(' ');
        }
        text->append("\n}\n\n");
    }
}

std::string AccessoryText(const AccessoryMesh& mesh) {
    std::string text = "xof 0302txt 0064\n\n";
    AppendTemplates(&text);
    text += "Header{\n1;\n0;\n1;\n}\n\n";

    // Counts as unsigned: "%u" is not known to every C library the program is built with. A
    // mesh has at most a few thousand corners.
    const auto corners = static_cast<unsigned>(mesh.position.size());
    const unsigned quads = corners / 4;
    // The separator after item i of n: a comma, or the list's closing semicolon.
    auto after = [](unsigned i, unsigned n) { return i + 1 < n ? "," : ";"; };
    AppendFormat(&text, "Mesh {\n %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        AppendFormat(&text, " %.6f; %.6f; %.6f;%s\n", mesh.position[i][0], mesh.position[i][1], 0.0,
                     after(i, corners));
    }
    AppendFormat(&text, " %u;\n", quads);
    for (unsigned q = 0; q < quads; ++q) {
        AppendFormat(&text, " 4;%u,%u,%u,%u;%s\n", q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 3,
                     after(q, quads));
    }
    text += "\n";

    AppendFormat(&text, " MeshMaterialList {\n  2;\n  %u;\n  ", quads);
    for (unsigned q = 0; q < quads; ++q) AppendFormat(&text, "1%s", after(q, quads));
    text += ";\n";
    text +=
        "  Material Material  {\n"
        "    1.000000; 1.000000; 1.000000;0.0;;\n"
        "    0.000000;\n"
        "    0.000000; 0.000000; 0.000000;;\n"
        "    0.0; 0.0; 0.0;;\n"
        "  }\n";
    text += "  Material {\n";
    AppendFormat(&text, "   1.000000;1.000000;1.000000;%.6f;;\n", mesh.diffuseAlpha);
    text += "   1.000000;\n   1.000000;1.000000;1.000000;;\n";
    AppendFormat(&text, "   %.6f;%.6f;%.6f;;\n", mesh.emissive, mesh.emissive, mesh.emissive);
    // The name is copied byte for byte, whatever its length.
    text += "   TextureFilename {\n    \"";
    text += mesh.textureName;
    text += "\";\n   }\n  }\n }\n";

    AppendFormat(&text, " MeshNormals {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        AppendFormat(&text, "  0.000000;0.000000;%.6f;%s", mesh.normalZ, after(i, corners));
        if (i + 1 < corners) text += "\n";
    }
    AppendFormat(&text, "%u;\n", quads);
    for (unsigned q = 0; q < quads; ++q) {
        AppendFormat(&text, "  4; %u, %u, %u, %u;%s\n", q * 4, q * 4 + 3, q * 4 + 2, q * 4 + 1,
                     after(q, quads));
    }
    text += " }\n";

    AppendFormat(&text, " MeshTextureCoords {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        AppendFormat(&text, "  %.6f; %.6f;%s\n", mesh.texCoord[i][0], mesh.texCoord[i][1],
                     after(i, corners));
    }
    AppendFormat(&text, " }\n MeshVertexColors {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        AppendFormat(&text, "  %u;1.000000;1.000000;1.000000;1.000000;%s\n", i, after(i, corners));
    }
    text += " }\n}";
    return text;
}

// The longest accessory the writer can write: its fixed text with the longest numbers and a
// texture name of the longest path. A larger file cannot be one of ours and is not read.
// An outline adds at most a kilobyte a piece.
constexpr size_t kLongestOwnAccessoryBytes = 16 * 1024 + kMaxOutlinePieces * 1024;

// The number of quads an accessory text declares: its vertex count (the first number after the
// line "Mesh {", not the template's) divided by four; 1 when there is none that fits.
size_t DeclaredQuads(std::string_view text) {
    constexpr std::string_view kMesh = "\nMesh {";
    const size_t at = text.find(kMesh);
    if (at == std::string_view::npos) return 1;
    size_t i = at + kMesh.size();
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n' || text[i] == ' ')) ++i;
    size_t corners = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        corners = corners * 10 + static_cast<size_t>(text[i] - '0');
        if (corners > kMaxOutlinePieces * 4) return 1;
    }
    return corners % 4 == 0 && corners > 0 ? corners / 4 : 1;
}

// The accessory's text with every run of number characters as one "#" and the texture name
// left out: what every accessory of the writer has in common.
std::string ShapeOfAccessoryText(std::string_view text) {
    constexpr std::string_view kNameStart = "TextureFilename {\r\n    \"";
    constexpr std::string_view kNameEnd = "\";\r\n";
    const size_t nameStart = text.find(kNameStart);
    if (nameStart == std::string_view::npos) return std::string();
    const size_t nameFrom = nameStart + kNameStart.size();
    const size_t nameEnd = text.find(kNameEnd, nameFrom);
    if (nameEnd == std::string_view::npos) return std::string();
    std::string shape;
    bool inNumber = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == nameFrom) i = nameEnd;
        const char c = text[i];
        const bool numberCharacter = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (numberCharacter && !inNumber) shape += '#';
        if (!numberCharacter) shape += c;
        inNumber = numberCharacter;
    }
    return shape;
}

}  // namespace

bool AccessoryTextureName(const char* picturePath, std::string* textureName) {
    return SystemCodePageFromUtf8(TextureNameOf(picturePath), textureName);
}

bool TextureNameHoldsQuote(const char* picturePath) {
    return std::strchr(TextureNameOf(picturePath), '"') != nullptr;
}

namespace {

// The accessory's text, or false when the texture name cannot be written in it.
bool AccessoryTextOf(const char* picturePath, int width, int height,
                     const ConversionOptions& options, const std::vector<PixelRect>& pieces,
                     std::string* text) {
    std::string textureName;
    if (TextureNameHoldsQuote(picturePath) || !AccessoryTextureName(picturePath, &textureName)) {
        return false;
    }
    AccessoryMesh mesh = BuildAccessoryMesh(width, height, options, pieces);
    mesh.textureName = std::move(textureName);
    *text = AccessoryText(mesh);
    return true;
}

}  // namespace

bool WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options, const std::vector<PixelRect>& pieces) {
    std::string text;
    return AccessoryTextOf(picturePath, width, height, options, pieces, &text) &&
           WriteCrLfTextFile(accessoryPath, text);
}

bool WriteAccessoryStream(FILE* stream, const char* picturePath, int width, int height,
                          const ConversionOptions& options, const std::vector<PixelRect>& pieces) {
    std::string text;
    return AccessoryTextOf(picturePath, width, height, options, pieces, &text) &&
           WriteCrLfTextStream(stream, text);
}

bool IsOwnAccessoryText(std::string_view contents) {
    // The writer's text for any picture and options has one shape; only the numbers and the
    // texture name change. Compared as shapes, with CR LF line ends, so every accessory this
    // program wrote is recognised, and one the user changed beyond a number is theirs.
    if (contents.size() > kLongestOwnAccessoryBytes) return false;
    std::string written;
    // An outline's text has the same shape with more quads: compared with one of as many.
    const std::vector<PixelRect> quads(DeclaredQuads(contents), PixelRect{0, 0, 1, 1});
    for (const char c : AccessoryText(BuildAccessoryMesh(1, 1, ConversionOptions(), quads))) {
        if (c == '\n') written += '\r';
        written += c;
    }
    return ShapeOfAccessoryText(contents) == ShapeOfAccessoryText(written);
}
