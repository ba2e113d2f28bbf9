// Every kind of accessory the writer makes, read back by the Open Asset Import Library's DirectX
// file importer with its data-structure validation on. The importer turns the left-handed file
// into a right-handed scene: z is negated, the face's winding reversed and v becomes 1 - v.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <string>

#include "engine/accessory_writer.h"
#include "tests/support/test_support.h"

namespace {

struct Expected {
    double left, right, top, bottom;  // rectangle edges in units
    double hu, hv;                    // texel offsets
    float normalZ;                    // z of every normal in the file
    float alpha, emissive;            // of the textured material
};

// What an accessory should hold, worked out independently of the writer: the anchor code
// picks a column (right, centre, left edge at the origin) and a row (top, middle, bottom).
Expected Expect(int width, int height, const ConversionOptions& o) {
    const double w = width * 0.0015;
    const double h = height * 0.0015;
    const int code = o.textureOrigin >= 1 && o.textureOrigin <= 9 ? o.textureOrigin : 5;
    const int column = (code - 1) % 3;
    const int row = (code - 1) / 3;
    Expected e;
    e.left = -w * (2 - column) / 2;
    e.right = e.left + w;
    e.top = h * row / 2;
    e.bottom = e.top - h;
    e.hu = 0.5 / width;
    e.hv = 0.5 / height;
    const bool v5 = o.mmdVersion == 5;
    e.normalZ = v5 && o.lightingOff == 1 ? 0.0f : -1.0f;
    e.alpha = v5 ? 1.0f : o.castShadowAlpha;
    e.emissive = v5 ? 1.0f : o.selfShadowLevel == 1 ? 0.6f : o.selfShadowLevel == 2 ? 0.75f : 0.3f;
    return e;
}

std::string Describe(int width, int height, const ConversionOptions& o) {
    return std::to_string(width) + "x" + std::to_string(height) + " origin " +
           std::to_string(o.textureOrigin) + " version " + std::to_string(o.mmdVersion) +
           " lighting off " + std::to_string(o.lightingOff) + " shadow " +
           std::to_string(o.selfShadowLevel) + " alpha " + std::to_string(o.castShadowAlpha);
}

// Writes the accessory, loads it and checks what the importer reports.
void CheckLoads(int width, int height, const ConversionOptions& options,
                const std::string& textureName = "sign.tga") {
    SCOPED_TRACE(Describe(width, height, options));
    TempDir dir;
    const std::string path = dir.File("sign.x");
    WriteAccessoryFile(path.c_str(), dir.File(textureName).c_str(), width, height, options);

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh& mesh = *scene->mMeshes[0];
    ASSERT_EQ(mesh.mNumVertices, 4u);
    ASSERT_EQ(mesh.mNumFaces, 1u);
    ASSERT_EQ(mesh.mFaces[0].mNumIndices, 4u);
    ASSERT_TRUE(mesh.HasNormals());
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    ASSERT_TRUE(mesh.HasVertexColors(0));

    const Expected e = Expect(width, height, options);
    const double x[4] = {e.left, e.right, e.right, e.left};
    const double y[4] = {e.top, e.top, e.bottom, e.bottom};
    const double u[4] = {e.hu, 1 - e.hu, 1 - e.hu, e.hu};
    const double v[4] = {e.hv, e.hv, 1 - e.hv, 1 - e.hv};
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        const double tolerance = 1e-6 + 1e-6 * std::fabs(x[i]) + 1e-6 * std::fabs(y[i]);
        EXPECT_NEAR(mesh.mVertices[i].x, x[i], tolerance);
        EXPECT_NEAR(mesh.mVertices[i].y, y[i], tolerance);
        EXPECT_EQ(mesh.mVertices[i].z, 0.0f);
        EXPECT_EQ(mesh.mNormals[i].x, 0.0f);
        EXPECT_EQ(mesh.mNormals[i].y, 0.0f);
        EXPECT_EQ(mesh.mNormals[i].z, -e.normalZ);
        EXPECT_NEAR(mesh.mTextureCoords[0][i].x, u[i], 1e-6);
        EXPECT_NEAR(mesh.mTextureCoords[0][i].y, 1 - v[i], 1e-6);
        const aiColor4D& color = mesh.mColors[0][i];
        EXPECT_TRUE(color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1);
        // The face 0, 1, 2, 3 comes back reversed.
        EXPECT_EQ(mesh.mFaces[0].mIndices[i], 3 - i);
    }

    // Both materials are kept; the face uses the textured one.
    ASSERT_EQ(scene->mNumMaterials, 2u);
    EXPECT_EQ(mesh.mMaterialIndex, 1u);
    const aiMaterial& plain = *scene->mMaterials[0];
    aiString name;
    EXPECT_EQ(plain.Get(AI_MATKEY_NAME, name), AI_SUCCESS);
    EXPECT_STREQ(name.C_Str(), "Material");
    aiColor4D diffuse;
    ASSERT_EQ(plain.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), AI_SUCCESS);
    EXPECT_EQ(diffuse, aiColor4D(1, 1, 1, 0));
    EXPECT_EQ(plain.GetTextureCount(aiTextureType_DIFFUSE), 0u);

    const aiMaterial& textured = *scene->mMaterials[1];
    ASSERT_EQ(textured.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), AI_SUCCESS);
    EXPECT_EQ(diffuse.r, 1.0f);
    EXPECT_NEAR(diffuse.a, e.alpha, 1e-6);
    aiColor3D emissive;
    ASSERT_EQ(textured.Get(AI_MATKEY_COLOR_EMISSIVE, emissive), AI_SUCCESS);
    EXPECT_NEAR(emissive.r, e.emissive, 1e-6);
    EXPECT_NEAR(emissive.b, e.emissive, 1e-6);
    aiColor3D specular;
    ASSERT_EQ(textured.Get(AI_MATKEY_COLOR_SPECULAR, specular), AI_SUCCESS);
    EXPECT_EQ(specular, aiColor3D(1, 1, 1));
    aiString texture;
    ASSERT_EQ(textured.GetTexture(aiTextureType_DIFFUSE, 0, &texture), AI_SUCCESS);
    EXPECT_EQ(std::string(texture.C_Str()), textureName);
}

}  // namespace

TEST(AccessoryInAssimp, EveryAnchorAndMaterialVariantLoads) {
    for (int origin = 0; origin <= 10; ++origin) {
        for (const int version : {7, 5}) {
            for (const int lightingOff : {0, 1}) {
                for (const int shadow : {0, 1, 2}) {
                    for (const float alpha : {1.0f, 0.98f}) {
                        ConversionOptions options;
                        options.textureOrigin = origin;
                        options.mmdVersion = version;
                        options.lightingOff = lightingOff;
                        options.selfShadowLevel = shadow;
                        options.castShadowAlpha = alpha;
                        CheckLoads(256, 128, options);
                    }
                }
            }
        }
    }
}

TEST(AccessoryInAssimp, SizesAndTextureNamesLoad) {
    struct Case {
        int width;
        int height;
        const char* textureName;
    };
    const Case cases[] = {
        {1, 1, "a.tga"},
        {640, 480, "Sign.PNG"},
        {10000, 2, "wide.bmp"},
        {3, 10000, "tall.jpg"},
        // 表 (95 5C): a backslash byte inside the quoted name.
        {64, 32, "\x95\x5C\x8E\xA6.tga"},
    };
    for (const Case& c : cases) {
        for (const int origin : {1, 5, 9}) {
            ConversionOptions options;
            options.textureOrigin = origin;
            CheckLoads(c.width, c.height, options, c.textureName);
        }
    }
}
