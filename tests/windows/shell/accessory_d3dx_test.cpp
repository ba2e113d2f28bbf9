// An accessory written by the program loads through the system's own DirectX mesh loader.
#include <windows.h>
// Need the declarations of windows.h.
#include <d3d9.h>
#include <d3dx9.h>

#include <string>
#include <vector>

#include "engine/accessory_writer.h"
#include "tests/windows/com_released.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// Writes accessories with WriteAccessoryFile, reads the bytes back and hands them to D3DX's
// in-memory .x loader, then checks the mesh and materials that come out. The fixture puts a
// Direct3D 9 device on the main window, because the loader needs a device to create a mesh. One
// test covers the plain rectangle and its texture name, the other a rectangle cut into pieces.
class AccessoryLoaderTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // Runs first because the device below is created on window_, which comes from the base
        // fixture.
        MainWindowTest::SetUp();
        direct3d_.object = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d_.object, nullptr);
        D3DPRESENT_PARAMETERS present = {};
        present.Windowed = TRUE;
        present.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // D3DFMT_UNKNOWN takes the current display format, which Direct3D 9 accepts only for a
        // windowed device.
        present.BackBufferFormat = D3DFMT_UNKNOWN;
        present.hDeviceWindow = window_;
        ASSERT_EQ(direct3d_.object->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present,
                                                 &device_.object),
                  D3D_OK);
    }

    // Members are destroyed in reverse order, so device_ goes before the direct3d_ that created
    // it.
    Released<IDirect3D9> direct3d_;
    Released<IDirect3DDevice9> device_;
    AnsiTempDir dir_;
};

TEST_F(AccessoryLoaderTest, LoadsAsOneTexturedRectangleWithTwoMaterials) {
    const struct {
        int mmdVersion;
        int origin;
        const char* picture;  // UTF-8; the texture name is its last component
        const char* texture;
    } cases[] = {
        {7, kOriginCenter, "c:\\art\\sign.tga", "sign.tga"},
        {5, kOriginBottomLeft, "c:\\art\\看板.png", "看板.png"},
    };
    for (const auto& entry : cases) {
        ConversionOptions options;
        options.mmdVersion = entry.mmdVersion;
        options.textureOrigin = entry.origin;
        // Both cases write this same path, so the second must replace the first's file for its
        // texture name to match.
        const std::string path = dir_.File("board.x");
        ASSERT_TRUE(WriteAccessoryFile(path.c_str(), entry.picture, 64, 32, options));
        const std::string text = ReadBytes(path);
        ASSERT_FALSE(text.empty());

        Released<ID3DXBuffer> materials;
        Released<ID3DXMesh> mesh;
        DWORD materialCount = 0;
        // The loader only reports texture names and opens no picture, so the paths under c:\art
        // need not exist.
        ASSERT_EQ(
            D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()),
                                      D3DXMESH_SYSTEMMEM, device_.object, nullptr,
                                      &materials.object, nullptr, &materialCount, &mesh.object),
            D3D_OK)
            << entry.picture;
        // The loader counts triangles: one rectangle is 4 corners and 2 faces.
        EXPECT_EQ(mesh.object->GetNumVertices(), 4u);
        EXPECT_EQ(mesh.object->GetNumFaces(), 2u);
        // Asserted, not expected, since loaded[1] below would otherwise read past the array.
        ASSERT_EQ(materialCount, 2u);
        const auto* loaded = static_cast<const D3DXMATERIAL*>(materials.object->GetBufferPointer());
        EXPECT_EQ(loaded[0].pTextureFilename, nullptr);
        ASSERT_NE(loaded[1].pTextureFilename, nullptr);
        // The name is compared as code page 932 bytes without its folder, so a UTF-8 name would
        // fail for 看板.png.
        EXPECT_EQ(std::string(loaded[1].pTextureFilename), Cp932(entry.texture));
    }
}

// The outline: pieces of the rectangle, each a quad of its own four vertices.
TEST_F(AccessoryLoaderTest, LoadsTheOutlineAsItsPieces) {
    const std::vector<PixelRect> pieces = {{3, 2, 20, 30}, {30, 4, 60, 12}, {40, 12, 50, 30}};
    ConversionOptions options;
    const std::string path = dir_.File("outline.x");
    ASSERT_TRUE(WriteAccessoryFile(path.c_str(), "c:\\art\\sign.tga", 64, 32, options, pieces));
    const std::string text = ReadBytes(path);
    Released<ID3DXBuffer> materials;
    Released<ID3DXMesh> mesh;
    DWORD materialCount = 0;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()),
                                        D3DXMESH_SYSTEMMEM, device_.object, nullptr,
                                        &materials.object, nullptr, &materialCount, &mesh.object),
              D3D_OK);
    // Three pieces with four vertices each give 12, and two triangles each give 6 faces.
    EXPECT_EQ(mesh.object->GetNumVertices(), 12u);
    EXPECT_EQ(mesh.object->GetNumFaces(), 6u);
    // The material count stays at two however many pieces there are.
    EXPECT_EQ(materialCount, 2u);
}

}  // namespace
