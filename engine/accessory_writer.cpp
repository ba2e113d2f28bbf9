/*
 * Writes a picture's plane as a text .x accessory and recognises such a file when it meets one
 * again. Writing goes from BuildPlaneMesh through AccessoryText, which joins the sections in a
 * fixed order, to a file or stream with CR LF line ends. IsOwnAccessoryText goes the other way: it
 * reads back the corners, the material numbers and the texture name, rebuilds candidate meshes
 * from them and accepts the file only if AccessoryText gives the same text. Any change to the
 * written text therefore changes which existing files are recognised, and the markers in
 * ReadAccessory have to follow it.
 */
#include "engine/accessory_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "engine/name_rules.h"
#include "engine/plane_mesh.h"
#include "engine/platform.h"
#include "engine/text_sink.h"
#include "image/file_handle.h"

namespace {

// The standard templates the file declares before its data, in the order of the file.
struct Template {
    const char* name;
    const char* guid;
    const char* members;  // one declaration per line
};
// Each template stands after those its members name: ColorRGBA before IndexedColor, Boolean before
// Boolean2d, MeshFace before MeshNormals. A new one has to keep to this.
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

// Appends printf-formatted text; every number of the file goes through "%.6f" here.
void AppendFormat(std::string* text, const char* format, ...) VELLUMAR_PRINTF(2, 3);
// One call appends at most 255 characters and cuts off the rest. Text of unbounded length, such as
// the texture name, has to be appended directly instead.
void AppendFormat(std::string* text, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, hence the min; a negative result
    // is an error and appends nothing.
    if (length > 0) text->append(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
}

void AppendTemplates(std::string* text) {
    for (const Template& entry : kTemplates) {
        AppendFormat(text, "template %s {\n <%s>\n ", entry.name, entry.guid);
        // Copied character by character to put one space after each line break, so that every
        // member line is indented like the first.
        for (const char* c = entry.members; *c != '\0'; ++c) {
            text->push_back(*c);
            if (*c == '\n') text->push_back(' ');
        }
        text->append("\n}\n\n");
    }
}

// The separator after item i of n: a comma, or the list's closing semicolon.
const char* After(unsigned i, unsigned n) {
    // With n = 4, items 0 to 2 get a comma and item 3 the semicolon. Written as i + 1 < n so that
    // n = 0 does not wrap around.
    return i + 1 < n ? "," : ";";
}

// Counts as unsigned: "%u" is not known to every C library the program is built with. A mesh has
// at most a few thousand corners.
unsigned CornersOf(const PlaneMesh& mesh) {
    return static_cast<unsigned>(mesh.position.size());
}

// Opens the Mesh block and leaves it open: the materials, normals, texture coordinates and colours
// are written inside it, and AppendTextureCoordsAndColours closes it.
void AppendVerticesAndFaces(std::string* text, const PlaneMesh& mesh) {
    const unsigned corners = CornersOf(mesh);
    // Each quad has four corners of its own, shared with no other, so the corner count must be a
    // multiple of 4.
    const unsigned quads = corners / 4;
    AppendFormat(text, "Mesh {\n %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        // The plane lies at z = 0. The semicolon after each number ends that number, and After's
        // sign ends the vertex, so the last line closes with ";;".
        AppendFormat(text, " %.6f; %.6f; %.6f;%s\n", mesh.position[i][0], mesh.position[i][1], 0.0,
                     After(i, corners));
    }
    AppendFormat(text, " %u;\n", quads);
    for (unsigned q = 0; q < quads; ++q) {
        // The quad's corners in mesh order: q = 1 gives "4;4,5,6,7;".
        AppendFormat(text, " 4;%u,%u,%u,%u;%s\n", q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 3,
                     After(q, quads));
    }
    *text += "\n";
}

// Writes two materials, of which the faces use only the second. The first is named "Material" and
// so starts differently, which lets ReadAccessory find the second by its "  Material {" line.
void AppendMaterials(std::string* text, const PlaneMesh& mesh, const std::string& textureName) {
    const unsigned quads = CornersOf(mesh) / 4;
    AppendFormat(text, " MeshMaterialList {\n  2;\n  %u;\n  ", quads);
    // One material index for each face. Two quads give "1,1;", and the semicolon appended next
    // closes the list as "1,1;;".
    for (unsigned q = 0; q < quads; ++q) AppendFormat(text, "1%s", After(q, quads));
    *text += ";\n";
    *text +=
        "  Material Material  {\n"
        "    1.000000; 1.000000; 1.000000;0.0;;\n"
        "    0.000000;\n"
        "    0.000000; 0.000000; 0.000000;;\n"
        "    0.0; 0.0; 0.0;;\n"
        "  }\n";
    *text += "  Material {\n";
    AppendFormat(text, "   1.000000;1.000000;1.000000;%.6f;;\n", mesh.diffuseAlpha);
    *text += "   1.000000;\n   1.000000;1.000000;1.000000;;\n";
    // Red, green and blue are the same number, so ReadAccessory reads just the first; the final
    // text comparison covers the other two.
    AppendFormat(text, "   %.6f;%.6f;%.6f;;\n", mesh.emissive, mesh.emissive, mesh.emissive);
    // The name is copied byte for byte, whatever its length.
    *text += "   TextureFilename {\n    \"";
    *text += textureName;
    *text += "\";\n   }\n  }\n }\n";
}

void AppendNormals(std::string* text, const PlaneMesh& mesh) {
    const unsigned corners = CornersOf(mesh);
    const unsigned quads = corners / 4;
    AppendFormat(text, " MeshNormals {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        // Every corner has the same normal, along the z axis, so one number read back describes
        // them all.
        AppendFormat(text, "  0.000000;0.000000;%.6f;%s", mesh.normalZ, After(i, corners));
        // The last normal gets no line break, so the face count follows on the same line: for one
        // quad it ends in ";;1;".
        if (i + 1 < corners) *text += "\n";
    }
    AppendFormat(text, "%u;\n", quads);
    for (unsigned q = 0; q < quads; ++q) {
        // Runs 0, 3, 2, 1 where the faces run 0, 1, 2, 3. As all normals are equal, both orders
        // pick the same normal for a corner, but the order is part of the text that is compared.
        AppendFormat(text, "  4; %u, %u, %u, %u;%s\n", q * 4, q * 4 + 3, q * 4 + 2, q * 4 + 1,
                     After(q, quads));
    }
    *text += " }\n";
}

// Both lists have one entry per corner, in the order of the vertices.
void AppendTextureCoordsAndColours(std::string* text, const PlaneMesh& mesh) {
    const unsigned corners = CornersOf(mesh);
    AppendFormat(text, " MeshTextureCoords {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        AppendFormat(text, "  %.6f; %.6f;%s\n", mesh.texCoord[i][0], mesh.texCoord[i][1],
                     After(i, corners));
    }
    AppendFormat(text, " }\n MeshVertexColors {\n  %u;\n", corners);
    for (unsigned i = 0; i < corners; ++i) {
        // Opaque white for each corner; the first number is the index of the vertex it belongs to.
        AppendFormat(text, "  %u;1.000000;1.000000;1.000000;1.000000;%s\n", i, After(i, corners));
    }
    *text += " }\n}";
}

// The order of the calls matters: the first of the four mesh sections opens the Mesh block, the
// last closes it, and ReadAccessory, which only moves forward, expects them in this sequence.
std::string AccessoryText(const PlaneMesh& mesh, const std::string& textureName) {
    std::string text = "xof 0302txt 0064\n\n";
    AppendTemplates(&text);
    text += "Header{\n1;\n0;\n1;\n}\n\n";
    AppendVerticesAndFaces(&text, mesh);
    AppendMaterials(&text, mesh, textureName);
    AppendNormals(&text, mesh);
    AppendTextureCoordsAndColours(&text, mesh);
    return text;
}

// The writer's text of an accessory file: its CR LF line ends as "\n"; false when a line ends
// otherwise, as the writer never ends one.
bool TextOfCrLfLines(std::string_view contents, std::string* text) {
    text->reserve(contents.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        // Drops a CR only when an LF follows. A lone CR stays in the text, where the later
        // comparison judges it.
        if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') continue;
        // "a\r\nb" gives "a\nb", but "a\nb" is refused. Without this test a file with bare LF line
        // ends would compare equal to the writer's text.
        if (c == '\n' && (i == 0 || contents[i - 1] != '\r')) return false;
        text->push_back(c);
    }
    return true;
}

// A cursor over an accessory's text being read back, moving forward only.
struct TextReader {
    // A view: the characters must outlive the reader and all views taken from it.
    std::string_view text;
    size_t at = 0;

    // Moves past the next `marker`; false when there is none.
    bool Past(std::string_view marker) {
        // Jumps over whatever lies before the marker without checking it. That is enough here
        // because IsOwnAccessoryText compares the whole text afterwards. On failure the cursor
        // stays where it was.
        const size_t found = text.find(marker, at);
        if (found == std::string_view::npos) return false;
        at = found + marker.size();
        return true;
    }
    // Reads the number after any spaces, giving its text as well.
    bool Number(double* value, std::string_view* written = nullptr) {
        while (at < text.size() && text[at] == ' ') ++at;
        const char* from = text.data() + at;
        // from_chars ignores the locale, so the decimal sign is always a point. It skips no white
        // space itself, and only spaces are skipped above, so a line break before the number makes
        // the read fail.
        const auto [end, error] = std::from_chars(from, text.data() + text.size(), *value);
        if (error != std::errc()) return false;
        // The number exactly as it stands in the file, such as "0.500000", for comparing with the
        // writer's own formatting.
        if (written != nullptr) *written = std::string_view(from, static_cast<size_t>(end - from));
        at += static_cast<size_t>(end - from);
        return true;
    }
    // Reads a count of at most `most`.
    bool Count(size_t most, size_t* count) {
        double value = 0;
        // The range is tested before the cast, as a negative or too large double has no defined
        // size_t value. Casting back then catches fractions: 12.5 becomes 12 and differs.
        if (!Number(&value) || value < 0 || value > static_cast<double>(most) ||
            value != static_cast<double>(static_cast<size_t>(value))) {
            return false;
        }
        *count = static_cast<size_t>(value);
        return true;
    }
};

// What an accessory's text holds that the writer took from the picture and the options: the
// corners, the material's numbers as written, the texture name. The rest follows from these.
struct AccessoryReading {
    // Copied out as numbers, while the fields below are views into the text that was read, which
    // has to stay alive and unchanged as long as they are used.
    StoredCorners corners;
    std::string_view diffuseAlpha;
    std::string_view emissive;
    std::string_view normalZ;
    std::string_view textureName;
};

// Serves vertices and texture coordinates alike: after the second number it skips to the line's
// end, past a vertex's z and the separator. " 0.500000; 1.000000; 0.000000;," gives 0.5 and 1.
bool ReadCornerPairs(TextReader* reader, size_t count, std::vector<std::array<double, 2>>* pairs) {
    pairs->resize(count);
    for (std::array<double, 2>& pair : *pairs) {
        if (!reader->Number(&pair[0]) || !reader->Past(";") || !reader->Number(&pair[1]) ||
            !reader->Past("\n")) {
            return false;
        }
    }
    return true;
}

// Reads the numbers and the name at the places the writer puts them; the writer's text for them
// tells whether the rest is the writer's too.
bool ReadAccessory(std::string_view text, AccessoryReading* reading) {
    TextReader reader{text};
    size_t corners = 0;
    // Takes the parsed numbers that are not needed; for the material only their text is kept.
    double value = 0;
    // The steps follow the order of writing, since the cursor never goes back. The corner count is
    // limited to four for each allowed piece before ReadCornerPairs sizes its list by it, so a
    // huge count in a foreign file costs no memory.
    if (!reader.Past("\nHeader{\n1;\n0;\n1;\n}\n\nMesh {\n") ||
        !reader.Count(kMaxOutlinePieces * 4, &corners) || corners == 0 || corners % 4 != 0 ||
        !reader.Past("\n") || !ReadCornerPairs(&reader, corners, &reading->corners.position) ||
        !reader.Past("  Material {\n   1.000000;1.000000;1.000000;") ||
        !reader.Number(&value, &reading->diffuseAlpha) ||
        !reader.Past("   1.000000;1.000000;1.000000;;\n") ||
        !reader.Number(&value, &reading->emissive) || !reader.Past("TextureFilename {\n    \"")) {
        return false;
    }
    const size_t nameFrom = reader.at;
    if (!reader.Past("\";\n   }\n")) return false;
    // The 8 is the length of the marker just passed: quote, semicolon, line break, three spaces,
    // brace, line break. With the name from 100 and the cursor at 111, the name has 3 bytes. The
    // two have to be changed together.
    reading->textureName = text.substr(nameFrom, reader.at - nameFrom - 8);
    size_t textureCorners = 0;
    // Reads the z of the first normal only. The texture coordinates must be as many as the
    // corners, as both lists describe the same vertices.
    return reader.Past(" MeshNormals {\n") && reader.Past("0.000000;0.000000;") &&
           reader.Number(&value, &reading->normalZ) && reader.Past(" MeshTextureCoords {\n") &&
           reader.Count(corners, &textureCorners) && textureCorners == corners &&
           reader.Past("\n") && ReadCornerPairs(&reader, corners, &reading->corners.texCoord);
}

// Formats as the writer does, so numbers can be compared as text, free of rounding: a file holds
// only six decimals, and the parsed value need not equal the original double.
std::string SixDecimals(double value) {
    std::string text;
    AppendFormat(&text, "%.6f", value);
    return text;
}

// The options whose material the writer writes with the read numbers; false when none does.
bool MaterialOptionsOf(const AccessoryReading& reading, ConversionOptions* options) {
    // The first choice that fits is taken. Another with the same three texts would give the same
    // material lines, so it makes no difference to them.
    for (const ConversionOptions& choice : MaterialOptionChoices()) {
        const PlaneMaterial material = PlaneMaterialOf(choice);
        if (SixDecimals(material.diffuseAlpha) == reading.diffuseAlpha &&
            SixDecimals(material.emissive) == reading.emissive &&
            SixDecimals(material.normalZ) == reading.normalZ) {
            *options = choice;
            return true;
        }
    }
    return false;
}

}  // namespace

// Only the last path component is used, so the accessory names its picture without a folder. The
// name is in the system code page, not UTF-8; false when the conversion reports failure.
bool AccessoryTextureName(const char* picturePath, std::string* textureName) {
    return SystemCodePageFromUtf8(LastPathComponent(picturePath), textureName);
}

// The name is written between quotes without any escaping, so a quote inside it would end the
// string early.
bool TextureNameHoldsQuote(const char* picturePath) {
    return std::strchr(LastPathComponent(picturePath), '"') != nullptr;
}

// Writes `textureName` as given. The caller has to have ruled out a quote in it, as
// WriteAccessoryFile does.
bool WriteAccessoryText(const char* accessoryPath, const std::string& textureName, int width,
                        int height, const ConversionOptions& options,
                        const std::vector<PixelRect>& pieces) {
    const std::string text =
        AccessoryText(BuildPlaneMesh(width, height, options, pieces), textureName);
    return WriteCrLfTextFile(accessoryPath, text);
}

// Like WriteAccessoryText, but to an open stream and with a texture mapping of the caller's choice
// in place of BuildPlaneMesh's default.
bool WriteAccessoryTextStream(FILE* stream, const std::string& textureName, int width, int height,
                              const ConversionOptions& options,
                              const std::vector<PixelRect>& pieces, const TextureMapping& texture) {
    const std::string text =
        AccessoryText(BuildPlaneMesh(width, height, options, pieces, texture), textureName);
    return WriteCrLfTextStream(stream, text);
}

bool WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options, const std::vector<PixelRect>& pieces) {
    std::string textureName;
    // Both tests come before any writing, so a name that cannot be stored leaves the accessory's
    // path untouched.
    if (TextureNameHoldsQuote(picturePath) || !AccessoryTextureName(picturePath, &textureName)) {
        return false;
    }
    return WriteAccessoryText(accessoryPath, textureName, width, height, options, pieces);
}

bool IsOwnAccessoryText(std::string_view contents, std::string* textureName) {
    // The picture's size, the options that shape the text, the texture name and the pieces are
    // read back from the file and written again: the file is ours only when that gives its bytes.
    if (contents.size() > kLongestOwnAccessoryBytes) return false;
    // Declared before `reading`, whose views point into it, and not modified once they are set.
    std::string text;
    AccessoryReading reading;
    ConversionOptions options;
    if (!TextOfCrLfLines(contents, &text) || !ReadAccessory(text, &reading) ||
        !MaterialOptionsOf(reading, &options)) {
        return false;
    }
    const std::string name(reading.textureName);
    // Tries each candidate layout until one reproduces the text. It changes only the texture
    // origin in `options`, keeping the material settings that MaterialOptionsOf found.
    const auto writesItsText = [&](const std::vector<PlaneLayout>& layouts) {
        for (const PlaneLayout& layout : layouts) {
            // The pieces were derived from a file's numbers, so they are checked against the grid
            // before a mesh is built from them.
            if (!IsOutlineOfGrid(layout.pieces, layout.width, layout.height)) continue;
            options.textureOrigin = layout.textureOrigin;
            if (AccessoryText(BuildPlaneMesh(layout.width, layout.height, options, layout.pieces,
                                             layout.texture),
                              name) == text) {
                return true;
            }
        }
        return false;
    };
    // A still picture's plane, or an animation's: one frame's, on the first cell of the sheet.
    if (!writesItsText(PlaneLayoutsOf(reading.corners)) &&
        !writesItsText(AnimationPlaneLayoutsOf(reading.corners))) {
        return false;
    }
    // Set only on success, in the file's own bytes; a caller that needs just the answer passes
    // null.
    if (textureName != nullptr) *textureName = name;
    return true;
}
