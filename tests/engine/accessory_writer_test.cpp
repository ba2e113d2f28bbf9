// The accessory file, byte for byte: header and templates, the anchored rectangle, the two
// materials, normals, texture coordinates and line ends.
#include "engine/accessory_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Every "\n" of a text written out as CR LF, for comparing with file bytes.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // The carriage return goes in ahead of the line feed it belongs to, so "a\nb" becomes
        // "a\r\nb". The input must hold bare line feeds: one already written as CR LF would come
        // out as CR CR LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Writes the accessory of a picture into a fresh folder and returns the file's bytes.
std::string Accessory(int width, int height, const ConversionOptions& options,
                      const std::string& pictureName = "sign.tga") {
    // The folder belongs to this call, so two accessories made in one test cannot overwrite each
    // other, and the content is returned as a string rather than as a path into the folder.
    TempDir dir;
    const std::string path = dir.File("sign.x");
    // The picture path is just a name here: no picture is ever created in the folder. The writer
    // has to take the size from width and height and the texture name from the path, without
    // opening the picture.
    WriteAccessoryFile(path.c_str(), dir.File(pictureName).c_str(), width, height, options);
    return AsString(ReadFileBytes(path));
}

// The line that follows the first line equal to `marker`, `offset` lines further on.
std::string LineAfter(const std::string& text, const std::string& marker, size_t offset) {
    // The marker must equal the whole line, leading blanks included. That is what tells " 4;" (the
    // mesh's vertex count) from "  4;" (the counts inside the nested blocks), so a change of
    // indentation in the writer breaks the lookups as well as the byte comparison.
    const std::vector<std::string> lines = CrLfLines(text);
    // Testing i + offset keeps lines[i + offset] inside the vector; a marker too near the end of
    // the file counts as not found.
    for (size_t i = 0; i + offset < lines.size(); ++i) {
        if (lines[i] == marker) return lines[i + offset];
    }
    // A text no accessory line can match, so a missing marker shows up as a failed comparison that
    // names the marker, not as an empty string.
    return "<no line " + marker + ">";
}

// The four vertex lines, joined with "|".
std::string Vertices(const std::string& text) {
    // The first " 4;" line is the vertex count that ends kHeadAndTemplates, so offsets 1 to 4 are
    // the corners: top left, top right, bottom right, bottom left, with y pointing up. The
    // separators stay in the result: ";," after the first three corners and ";;" after the last.
    return LineAfter(text, " 4;", 1) + "|" + LineAfter(text, " 4;", 2) + "|" +
           LineAfter(text, " 4;", 3) + "|" + LineAfter(text, " 4;", 4);
}

// The four texture-coordinate lines, joined with "|".
std::string TexCoords(const std::string& text) {
    // Offset 1 after the heading is the count line "  4;", so the coordinates begin at offset 2.
    // They run in the same corner order as the vertices, with v growing downwards while y grows
    // upwards.
    const std::string head = " MeshTextureCoords {";
    return LineAfter(text, head, 2) + "|" + LineAfter(text, head, 3) + "|" +
           LineAfter(text, head, 4) + "|" + LineAfter(text, head, 5);
}

ConversionOptions AtOrigin(int origin) {
    // Everything but the origin keeps its default, so the anchor and size tests depend on the same
    // defaults as the worked example.
    ConversionOptions options;
    options.textureOrigin = origin;
    return options;
}

// The DirectX SDK's standard templates as the host reads them.
const char kHeadAndTemplates[] =
    "xof 0302txt 0064\n"
    "\n"
    "template Header {\n"
    " <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n"
    " WORD major;\n"
    " WORD minor;\n"
    " DWORD flags;\n"
    "}\n"
    "\n"
    "template Vector {\n"
    " <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n"
    " FLOAT x;\n"
    " FLOAT y;\n"
    " FLOAT z;\n"
    "}\n"
    "\n"
    "template Coords2d {\n"
    " <F6F23F44-7686-11cf-8F52-0040333594A3>\n"
    " FLOAT u;\n"
    " FLOAT v;\n"
    "}\n"
    "\n"
    "template Matrix4x4 {\n"
    " <F6F23F45-7686-11cf-8F52-0040333594A3>\n"
    " array FLOAT matrix[16];\n"
    "}\n"
    "\n"
    "template ColorRGBA {\n"
    " <35FF44E0-6C7C-11cf-8F52-0040333594A3>\n"
    " FLOAT red;\n"
    " FLOAT green;\n"
    " FLOAT blue;\n"
    " FLOAT alpha;\n"
    "}\n"
    "\n"
    "template ColorRGB {\n"
    " <D3E16E81-7835-11cf-8F52-0040333594A3>\n"
    " FLOAT red;\n"
    " FLOAT green;\n"
    " FLOAT blue;\n"
    "}\n"
    "\n"
    "template IndexedColor {\n"
    " <1630B820-7842-11cf-8F52-0040333594A3>\n"
    " DWORD index;\n"
    " ColorRGBA indexColor;\n"
    "}\n"
    "\n"
    "template Boolean {\n"
    " <4885AE61-78E8-11cf-8F52-0040333594A3>\n"
    " WORD truefalse;\n"
    "}\n"
    "\n"
    "template Boolean2d {\n"
    " <4885AE63-78E8-11cf-8F52-0040333594A3>\n"
    " Boolean u;\n"
    " Boolean v;\n"
    "}\n"
    "\n"
    "template MaterialWrap {\n"
    " <4885AE60-78E8-11cf-8F52-0040333594A3>\n"
    " Boolean u;\n"
    " Boolean v;\n"
    "}\n"
    "\n"
    "template TextureFilename {\n"
    " <A42790E1-7810-11cf-8F52-0040333594A3>\n"
    " STRING filename;\n"
    "}\n"
    "\n"
    "template Material {\n"
    " <3D82AB4D-62DA-11cf-AB39-0020AF71E433>\n"
    " ColorRGBA faceColor;\n"
    " FLOAT power;\n"
    " ColorRGB specularColor;\n"
    " ColorRGB emissiveColor;\n"
    " [...]\n"
    "}\n"
    "\n"
    "template MeshFace {\n"
    " <3D82AB5F-62DA-11cf-AB39-0020AF71E433>\n"
    " DWORD nFaceVertexIndices;\n"
    " array DWORD faceVertexIndices[nFaceVertexIndices];\n"
    "}\n"
    "\n"
    "template MeshFaceWraps {\n"
    " <4885AE62-78E8-11cf-8F52-0040333594A3>\n"
    " DWORD nFaceWrapValues;\n"
    " Boolean2d faceWrapValues;\n"
    "}\n"
    "\n"
    "template MeshTextureCoords {\n"
    " <F6F23F40-7686-11cf-8F52-0040333594A3>\n"
    " DWORD nTextureCoords;\n"
    " array Coords2d textureCoords[nTextureCoords];\n"
    "}\n"
    "\n"
    "template MeshMaterialList {\n"
    " <F6F23F42-7686-11cf-8F52-0040333594A3>\n"
    " DWORD nMaterials;\n"
    " DWORD nFaceIndexes;\n"
    " array DWORD faceIndexes[nFaceIndexes];\n"
    " [Material]\n"
    "}\n"
    "\n"
    "template MeshNormals {\n"
    " <F6F23F43-7686-11cf-8F52-0040333594A3>\n"
    " DWORD nNormals;\n"
    " array Vector normals[nNormals];\n"
    " DWORD nFaceNormals;\n"
    " array MeshFace faceNormals[nFaceNormals];\n"
    "}\n"
    "\n"
    "template MeshVertexColors {\n"
    " <1630B821-7842-11cf-8F52-0040333594A3>\n"
    " DWORD nVertexColors;\n"
    " array IndexedColor vertexColors[nVertexColors];\n"
    "}\n"
    "\n"
    "template Mesh {\n"
    " <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n"
    " DWORD nVertices;\n"
    " array Vector vertices[nVertices];\n"
    " DWORD nFaces;\n"
    " array MeshFace faces[nFaces];\n"
    " [...]\n"
    "}\n"
    "\n"
    "Header{\n"
    "1;\n"
    "0;\n"
    "1;\n"
    "}\n"
    "\n"
    "Mesh {\n"
    " 4;\n";

// A 256 x 128 picture converted to sign.tga: centre, version 7, normal self-shadow, shadow
// cast, lighting on.
const char kWorkedExampleBody[] =
    " -0.192000; 0.096000; 0.000000;,\n"
    " 0.192000; 0.096000; 0.000000;,\n"
    " 0.192000; -0.096000; 0.000000;,\n"
    " -0.192000; -0.096000; 0.000000;;\n"
    " 1;\n"
    " 4;0,1,2,3;;\n"
    "\n"
    " MeshMaterialList {\n"
    "  2;\n"
    "  1;\n"
    "  1;;\n"
    "  Material Material  {\n"
    "    1.000000; 1.000000; 1.000000;0.0;;\n"
    "    0.000000;\n"
    "    0.000000; 0.000000; 0.000000;;\n"
    "    0.0; 0.0; 0.0;;\n"
    "  }\n"
    "  Material {\n"
    "   1.000000;1.000000;1.000000;1.000000;;\n"
    "   1.000000;\n"
    "   1.000000;1.000000;1.000000;;\n"
    "   0.600000;0.600000;0.600000;;\n"
    "   TextureFilename {\n"
    "    \"sign.tga\";\n"
    "   }\n"
    "  }\n"
    " }\n"
    " MeshNormals {\n"
    "  4;\n"
    "  0.000000;0.000000;-1.000000;,\n"
    "  0.000000;0.000000;-1.000000;,\n"
    "  0.000000;0.000000;-1.000000;,\n"
    "  0.000000;0.000000;-1.000000;;1;\n"
    "  4; 0, 3, 2, 1;;\n"
    " }\n"
    " MeshTextureCoords {\n"
    "  4;\n"
    "  0.001953; 0.003906;,\n"
    "  0.998047; 0.003906;,\n"
    "  0.998047; 0.996094;,\n"
    "  0.001953; 0.996094;;\n"
    " }\n"
    " MeshVertexColors {\n"
    "  4;\n"
    "  0;1.000000;1.000000;1.000000;1.000000;,\n"
    "  1;1.000000;1.000000;1.000000;1.000000;,\n"
    "  2;1.000000;1.000000;1.000000;1.000000;,\n"
    "  3;1.000000;1.000000;1.000000;1.000000;;\n"
    " }\n"
    "}";

}  // namespace

TEST(WriteAccessoryFile, ReproducesTheWorkedExampleByteForByte) {
    // The defaults must produce the settings named above kWorkedExampleBody; changing one of them
    // in ConversionOptions makes this test fail even if the writer is untouched. The numbers
    // follow from the size: 256 * 0.0015 = 0.384, halved to 0.192 on each side of the centre, and
    // the first u is 0.5 / 256 = 0.001953.
    const std::string file = Accessory(256, 128, ConversionOptions());
    // The head ends with the vertex count and the body starts with the first vertex, so the two
    // join without a separator. The body has no line end after its closing brace, which is why the
    // file must not have one either.
    EXPECT_EQ(file, WithCrLf(std::string(kHeadAndTemplates) + kWorkedExampleBody));
    // Every line feed has its carriage return, and nothing follows the last brace.
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            // i > 0 is tested first, so a line feed at the very start is reported instead of
            // reading before the string. The assertion stops at the first bad position.
            ASSERT_TRUE(i > 0 && file[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    EXPECT_EQ(file.back(), '}');
}

// The origin code says which point of the rectangle sits at (0, 0). With code - 1 split by 3, the
// remainder picks the horizontal span (0: -W to 0, 1: centred, 2: 0 to W) and the quotient the
// vertical one (0: below zero, 1: centred, 2: above zero). Code 4 gives remainder 0 and quotient
// 1: x from -0.384 to 0, y from 0.096 to -0.096.
TEST(WriteAccessoryFile, PlacesTheRectangleByTheAnchorTable) {
    // 256 x 128 pixels: W = 0.384, H = 0.192.
    struct Case {
        int origin;
        // The four corner lines in the form Vertices returns. Zero is expected without a minus
        // sign, so an edge computed as negative zero and printed as "-0.000000" would fail.
        const char* vertices;
    };
    const Case cases[] = {
        {1,
         " -0.384000; 0.000000; 0.000000;,| 0.000000; 0.000000; 0.000000;,|"
         " 0.000000; -0.192000; 0.000000;,| -0.384000; -0.192000; 0.000000;;"},
        {2,
         " -0.192000; 0.000000; 0.000000;,| 0.192000; 0.000000; 0.000000;,|"
         " 0.192000; -0.192000; 0.000000;,| -0.192000; -0.192000; 0.000000;;"},
        {3,
         " 0.000000; 0.000000; 0.000000;,| 0.384000; 0.000000; 0.000000;,|"
         " 0.384000; -0.192000; 0.000000;,| 0.000000; -0.192000; 0.000000;;"},
        {4,
         " -0.384000; 0.096000; 0.000000;,| 0.000000; 0.096000; 0.000000;,|"
         " 0.000000; -0.096000; 0.000000;,| -0.384000; -0.096000; 0.000000;;"},
        {5,
         " -0.192000; 0.096000; 0.000000;,| 0.192000; 0.096000; 0.000000;,|"
         " 0.192000; -0.096000; 0.000000;,| -0.192000; -0.096000; 0.000000;;"},
        {6,
         " 0.000000; 0.096000; 0.000000;,| 0.384000; 0.096000; 0.000000;,|"
         " 0.384000; -0.096000; 0.000000;,| 0.000000; -0.096000; 0.000000;;"},
        {7,
         " -0.384000; 0.192000; 0.000000;,| 0.000000; 0.192000; 0.000000;,|"
         " 0.000000; 0.000000; 0.000000;,| -0.384000; 0.000000; 0.000000;;"},
        {8,
         " -0.192000; 0.192000; 0.000000;,| 0.192000; 0.192000; 0.000000;,|"
         " 0.192000; 0.000000; 0.000000;,| -0.192000; 0.000000; 0.000000;;"},
        {9,
         " 0.000000; 0.192000; 0.000000;,| 0.384000; 0.192000; 0.000000;,|"
         " 0.384000; 0.000000; 0.000000;,| 0.000000; 0.000000; 0.000000;;"},
        // Codes outside the table are placed as the centre.
        {0,
         " -0.192000; 0.096000; 0.000000;,| 0.192000; 0.096000; 0.000000;,|"
         " 0.192000; -0.096000; 0.000000;,| -0.192000; -0.096000; 0.000000;;"},
        {10,
         " -0.192000; 0.096000; 0.000000;,| 0.192000; 0.096000; 0.000000;,|"
         " 0.192000; -0.096000; 0.000000;,| -0.192000; -0.096000; 0.000000;;"},
        {-1,
         " -0.192000; 0.096000; 0.000000;,| 0.192000; 0.096000; 0.000000;,|"
         " 0.192000; -0.096000; 0.000000;,| -0.192000; -0.096000; 0.000000;;"},
    };
    // Each code gets an accessory of its own, and a mismatch does not stop the loop, so one run
    // reports every code that is placed wrongly.
    for (const Case& c : cases) {
        EXPECT_EQ(Vertices(Accessory(256, 128, AtOrigin(c.origin))), c.vertices)
            << "origin " << c.origin;
    }
}

// Two sets of rules meet here. In versions 6 and 7 the self-shadow level sets the emissive colour,
// the cast-shadow alpha goes into the diffuse colour, and the lighting flag has no effect. In
// version 5 both colours stay at 1 whatever the shadow options say, and the lighting flag decides
// the normals.
TEST(WriteAccessoryFile, MaterialAndNormalsFollowVersionAndOptions) {
    struct Case {
        const char* what;
        int version;
        // The value 1 gives zero normals, and that just in version 5; the row with 2 expects lit
        // normals, so the flag is not a plain "non-zero" test.
        int lightingOff;
        // Levels 0, 1 and 2 stand for emissive 0.3, 0.6 and 0.75; the row with 3 shows an unknown
        // level falling back to the value of level 0.
        int shadowLevel;
        // Expected as the fourth number of the diffuse line in versions 6 and 7: 0.98 is written
        // as 0.980000. The version 5 rows pass 0.98 too and still expect 1.000000.
        float castAlpha;
        const char* diffuse;   // the textured material's colour line
        const char* emissive;  // its emissive line
        const char* normal;    // the first normal
    };
    const char* kLitNormal = "  0.000000;0.000000;-1.000000;,";
    const char* kZeroNormal = "  0.000000;0.000000;0.000000;,";
    const Case cases[] = {
        {"7, strong", 7, 0, 0, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   0.300000;0.300000;0.300000;;", kLitNormal},
        {"7, normal", 7, 0, 1, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   0.600000;0.600000;0.600000;;", kLitNormal},
        {"7, slight", 7, 0, 2, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   0.750000;0.750000;0.750000;;", kLitNormal},
        {"7, unknown level", 7, 0, 3, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   0.300000;0.300000;0.300000;;", kLitNormal},
        {"7, no cast shadow", 7, 0, 1, 0.98f, "   1.000000;1.000000;1.000000;0.980000;;",
         "   0.600000;0.600000;0.600000;;", kLitNormal},
        {"7 ignores lighting off", 7, 1, 1, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   0.600000;0.600000;0.600000;;", kLitNormal},
        {"5, lit", 5, 0, 0, 0.98f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   1.000000;1.000000;1.000000;;", kLitNormal},
        {"5, lighting off", 5, 1, 2, 0.98f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   1.000000;1.000000;1.000000;;", kZeroNormal},
        {"5, lighting flag 2 is off", 5, 2, 1, 1.0f, "   1.000000;1.000000;1.000000;1.000000;;",
         "   1.000000;1.000000;1.000000;;", kLitNormal},
        {"6 acts as 7", 6, 1, 2, 0.98f, "   1.000000;1.000000;1.000000;0.980000;;",
         "   0.750000;0.750000;0.750000;;", kLitNormal},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so no setting carries over from the row before.
        ConversionOptions options;
        options.mmdVersion = c.version;
        options.lightingOff = c.lightingOff;
        options.selfShadowLevel = c.shadowLevel;
        options.castShadowAlpha = c.castAlpha;
        const std::string file = Accessory(256, 128, options);
        // This marker finds the textured material because the one before it is headed "  Material
        // Material  {" and so is a different line. After the heading come the diffuse colour (1),
        // the power (2), the specular colour (3) and the emissive colour (4).
        EXPECT_EQ(LineAfter(file, "  Material {", 1), c.diffuse) << c.what;
        EXPECT_EQ(LineAfter(file, "  Material {", 4), c.emissive) << c.what;
        // All four normals are the same; the last carries the count of normal faces.
        const std::string normal = c.normal;
        // The closing "," is cut off and ";1;" put in its place: "-1.000000;," turns into
        // "-1.000000;;1;", which ends the list of normals and gives the face count on the same
        // line.
        const std::string last = normal.substr(0, normal.size() - 1) + ";1;";
        // Offset 1 is the count of normals, so 2 to 4 are the first three and 5 is the last.
        for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(LineAfter(file, " MeshNormals {", i), normal);
        EXPECT_EQ(LineAfter(file, " MeshNormals {", 5), last) << c.what;
        // The untextured material never changes.
        EXPECT_EQ(LineAfter(file, "  Material Material  {", 1),
                  "    1.000000; 1.000000; 1.000000;0.0;;")
            << c.what;
    }
}

// The texture coordinates point at the centres of the outermost texels: u runs from 0.5 / width to
// 1 - 0.5 / width, and v likewise with the height. For 640 x 480 that is 0.000781 to 0.999219 and
// 0.001042 to 0.998958. The origin moves the vertices but has no part in the coordinates.
TEST(WriteAccessoryFile, SizesAndTexelOffsets) {
    struct Case {
        int width;
        int height;
        int origin;
        const char* vertices;
        const char* texCoords;
    };
    // The one-pixel picture is the smallest case: both ends of each axis fall on 0.5, so all four
    // coordinates coincide, while the rectangle still has an extent of 0.0015. The large sizes are
    // chosen for their last printed digit: 10000 times the single-precision constant is about
    // 15.0000006, which rounds to 15.000001.
    const Case cases[] = {
        {1, 1, 5,
         " -0.000750; 0.000750; 0.000000;,| 0.000750; 0.000750; 0.000000;,|"
         " 0.000750; -0.000750; 0.000000;,| -0.000750; -0.000750; 0.000000;;",
         "  0.500000; 0.500000;,|  0.500000; 0.500000;,|  0.500000; 0.500000;,|"
         "  0.500000; 0.500000;;"},
        {640, 480, 9,
         " 0.000000; 0.720000; 0.000000;,| 0.960000; 0.720000; 0.000000;,|"
         " 0.960000; 0.000000; 0.000000;,| 0.000000; 0.000000; 0.000000;;",
         "  0.000781; 0.001042;,|  0.999219; 0.001042;,|  0.999219; 0.998958;,|"
         "  0.000781; 0.998958;;"},
        // 0.0015 would give 15.000000: the constant is the single-precision 0.15 / 100.
        {10000, 2, 3,
         " 0.000000; 0.000000; 0.000000;,| 15.000001; 0.000000; 0.000000;,|"
         " 15.000001; -0.003000; 0.000000;,| 0.000000; -0.003000; 0.000000;;",
         "  0.000050; 0.250000;,|  0.999950; 0.250000;,|  0.999950; 0.750000;,|"
         "  0.000050; 0.750000;;"},
        // From 8389 pixels on the sixth decimal differs from 0.0015 times the width; the
        // half extents are products with the exact half constant.
        {8389, 8389, 5,
         " -6.291750; 6.291750; 0.000000;,| 6.291750; 6.291750; 0.000000;,|"
         " 6.291750; -6.291750; 0.000000;,| -6.291750; -6.291750; 0.000000;;",
         "  0.000060; 0.000060;,|  0.999940; 0.000060;,|  0.999940; 0.999940;,|"
         "  0.000060; 0.999940;;"},
        {8389, 1, 3,
         " 0.000000; 0.000000; 0.000000;,| 12.583501; 0.000000; 0.000000;,|"
         " 12.583501; -0.001500; 0.000000;,| 0.000000; -0.001500; 0.000000;;",
         "  0.000060; 0.500000;,|  0.999940; 0.500000;,|  0.999940; 0.500000;,|"
         "  0.000060; 0.500000;;"},
        // The offsets are rounded to single precision first: in double precision 1600 would
        // give 0.000313 and 0.999687, and 8000 would give 0.999938.
        {1600, 8000, 3,
         " 0.000000; 0.000000; 0.000000;,| 2.400000; 0.000000; 0.000000;,|"
         " 2.400000; -12.000000; 0.000000;,| 0.000000; -12.000000; 0.000000;;",
         "  0.000312; 0.000063;,|  0.999688; 0.000063;,|  0.999688; 0.999937;,|"
         "  0.000312; 0.999937;;"},
    };
    for (const Case& c : cases) {
        // Vertices and coordinates are read from the same file, so a row checks that both were
        // derived from one width and height, also where the two sides differ as in 8389 x 1.
        const std::string file = Accessory(c.width, c.height, AtOrigin(c.origin));
        EXPECT_EQ(Vertices(file), c.vertices) << c.width << " x " << c.height;
        EXPECT_EQ(TexCoords(file), c.texCoords) << c.width << " x " << c.height;
    }
}

TEST(WriteAccessoryFile, WritesTheTextureNameBytesUnchanged) {
    // 表 is 95 5C in code page 932; its second byte is a backslash and is neither a separator
    // nor escaped. Paths are UTF-8: on Windows the name is written in the system code page
    // (code page 932 here, as on a Japanese system), on POSIX as the bytes it is.
    const std::string bytes = "\x95\x5C\x8E\xA6.tga";
#ifdef _WIN32
    const std::string name = "表示.tga";
#else
    // A hex escape takes in as many hex digits as follow it. The last one ends properly because a
    // dot comes next; an extension starting straight with a letter from a to f would be swallowed
    // into the byte.
    const std::string name = bytes;
#endif
    // The expected line holds the 5C byte once. A writer that doubled backslashes would add a
    // byte, and one that cut the path at every backslash would lose the first character of the
    // name.
    EXPECT_EQ(LineAfter(Accessory(2, 2, ConversionOptions(), name), "   TextureFilename {", 1),
              "    \"" + bytes + "\";");
}

// Unlike the tests above, this one goes through ConvertOneFile with a real picture, so the size
// comes from the decoded file and the accessory's path is chosen by the converter.
TEST(WriteAccessoryFile, WithoutACopyTheTextureIsTheDroppedFileInItsOwnCase) {
    TempDir dir;
    const std::string picture = dir.File("Sign.TGA");
    Bytes pixels = PatternRgba(4, 2, false);
    ASSERT_EQ(SaveTga(4, 2, pixels.data(), picture.c_str()), 0);
    ConversionOptions options;  // no converted copy
    // Capturing has to start before the conversion and end after it, which keeps whatever the
    // converter prints out of the test's output; the captured text itself is not checked.
    testing::internal::CaptureStdout();
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    testing::internal::GetCapturedStdout();
    // The accessory is looked up in lower case although the picture is "Sign.TGA". On a file
    // system that tells case apart, this holds the converter to a lower-case accessory name while
    // the texture line keeps the picture's own spelling.
    const std::string file = AsString(ReadFileBytes(dir.File("sign.x")));
    EXPECT_EQ(LineAfter(file, "   TextureFilename {", 1), "    \"Sign.TGA\";");
    // The 4 x 2 size of the picture shows here as half a texel: 0.5 / 4 = 0.125 and 0.5 / 2 =
    // 0.25.
    EXPECT_EQ(LineAfter(file, " MeshTextureCoords {", 2), "  0.125000; 0.250000;,");
}

TEST(WriteAccessoryFile, ReplacesAnOlderFileAndLeavesNothingWhenItCannotOpen) {
    TempDir dir;
    const std::string path = dir.File("sign.x");
    // The old content is far longer than an accessory, so writing over it without cutting the file
    // short would leave a tail of "x" bytes and fail the full comparison below.
    WriteFileBytes(path, Bytes(100000, 'x'));
    // A bare file name gives the same bytes as the full path used by the worked example, so no
    // folder may get into the texture line.
    WriteAccessoryFile(path.c_str(), "sign.tga", 256, 128, ConversionOptions());
    EXPECT_EQ(AsString(ReadFileBytes(path)),
              WithCrLf(std::string(kHeadAndTemplates) + kWorkedExampleBody));

    // A directory in the way cannot be opened for writing: no crash, nothing written.
    const std::string blocked = dir.File("blocked.x");
    std::filesystem::create_directory(blocked);
    WriteAccessoryFile(blocked.c_str(), "sign.tga", 256, 128, ConversionOptions());
    // The directory must still be there: failing to open the target must not lead to its removal
    // or replacement.
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // Here the parent folders do not exist. The writer is expected to give up without creating the
    // file, and the outcome is checked on disk alone.
    const std::string missingFolder = dir.File("no/such/folder.x");
    WriteAccessoryFile(missingFolder.c_str(), "sign.tga", 256, 128, ConversionOptions());
    EXPECT_FALSE(FileExists(missingFolder));
}
