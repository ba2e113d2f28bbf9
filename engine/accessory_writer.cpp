#include "engine/accessory_writer.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/name_rules.h"
#include "engine/text_sink.h"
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

// Everything the text says about the rectangle, computed before any of it is written.
struct AccessoryMesh {
    double position[4][2];  // x, y of the corners top-left, top-right, bottom-right, bottom-left
    double texCoord[4][2];  // u, v of the same corners
    double normalZ;         // every normal is (0, 0, normalZ)
    double diffuseAlpha;
    double emissive;
    const char* textureName;
};

AccessoryMesh BuildMesh(const char* picturePath, int width, int height,
                        const ConversionOptions& options) {
    AccessoryMesh mesh{};
    const Anchor& anchor = AnchorOf(options.textureOrigin);
    const double left = width * anchor.left;
    const double right = width * anchor.right;
    const double top = height * anchor.top;
    const double bottom = height * anchor.bottom;
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};

    // Half a texel inwards from each edge, the offsets rounded to single precision.
    const double hu = static_cast<float>(0.5 / width);
    const double hv = static_cast<float>(0.5 / height);
    const double uv[4][2] = {{hu, hv}, {1.0 - hu, hv}, {1.0 - hu, 1.0 - hv}, {hu, 1.0 - hv}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            mesh.position[i][k] = corners[i][k];
            mesh.texCoord[i][k] = uv[i][k];
        }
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
    mesh.textureName = TextureNameOf(picturePath);
    return mesh;
}

std::string Fixed(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

void AppendTemplates(std::string* text) {
    for (const Template& entry : kTemplates) {
        *text += std::string("template ") + entry.name + " {\n <" + entry.guid + ">\n ";
        for (const char* c = entry.members; *c != '\0'; ++c) {
            *text += *c;
            if (*c == '\n') *text += ' ';
        }
        *text += "\n}\n\n";
    }
}

std::string AccessoryText(const AccessoryMesh& mesh) {
    std::string text = "xof 0302txt 0064\n\n";
    AppendTemplates(&text);
    text += "Header{\n1;\n0;\n1;\n}\n\n";

    text += "Mesh {\n 4;\n";
    for (int i = 0; i < 4; ++i) {
        text += " " + Fixed(mesh.position[i][0]) + "; " + Fixed(mesh.position[i][1]) + "; " +
                Fixed(0.0) + (i < 3 ? ";,\n" : ";;\n");
    }
    text += " 1;\n 4;0,1,2,3;;\n\n";

    text += " MeshMaterialList {\n  2;\n  1;\n  1;;\n";
    text +=
        "  Material Material  {\n"
        "    1.000000; 1.000000; 1.000000;0.0;;\n"
        "    0.000000;\n"
        "    0.000000; 0.000000; 0.000000;;\n"
        "    0.0; 0.0; 0.0;;\n"
        "  }\n";
    const std::string emissive = Fixed(mesh.emissive);
    text += "  Material {\n   1.000000;1.000000;1.000000;" + Fixed(mesh.diffuseAlpha) + ";;\n";
    text += "   1.000000;\n   1.000000;1.000000;1.000000;;\n";
    text += "   " + emissive + ";" + emissive + ";" + emissive + ";;\n";
    text += "   TextureFilename {\n    \"" + std::string(mesh.textureName) + "\";\n   }\n  }\n }\n";

    text += " MeshNormals {\n  4;\n";
    const std::string normal = "  0.000000;0.000000;" + Fixed(mesh.normalZ) + ";";
    text += normal + ",\n" + normal + ",\n" + normal + ",\n" + normal + ";1;\n";
    text += "  4; 0, 3, 2, 1;;\n }\n";

    text += " MeshTextureCoords {\n  4;\n";
    for (int i = 0; i < 4; ++i) {
        text += "  " + Fixed(mesh.texCoord[i][0]) + "; " + Fixed(mesh.texCoord[i][1]) +
                (i < 3 ? ";,\n" : ";;\n");
    }
    text += " }\n MeshVertexColors {\n  4;\n";
    for (int i = 0; i < 4; ++i) {
        text += "  " + std::to_string(i) + ";1.000000;1.000000;1.000000;1.000000;" +
                (i < 3 ? ",\n" : ";\n");
    }
    text += " }\n}";
    return text;
}

}  // namespace

void WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options) {
    const std::string text = AccessoryText(BuildMesh(picturePath, width, height, options));
    const FileHandle file = OpenFile(accessoryPath, "wb");
    if (!file) return;
    WriteCrLfText(file.get(), text);
}
