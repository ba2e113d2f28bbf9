// Textures as a Direct3D 9 host loads them, for the Windows tests: a device on a window of its
// own (wined3d under the tests' virtual display) and D3DXCreateTextureFromFileA with the
// loader's defaults, the call a host makes for an accessory's texture, then the levels read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One mip level as the loader made it.
struct TextureLevel {
    unsigned width = 0;
    unsigned height = 0;
    // Red, green, blue, alpha, rows top to bottom, no gap; empty unless this level was read
    // back. A format without alpha reads back with alpha 255.
    std::vector<uint8_t> rgba;
};

struct LoadedTexture {
    long result = -1;     // the loader's HRESULT: 0 (D3D_OK) when the texture loaded
    unsigned format = 0;  // the D3DFORMAT the loader chose
    std::vector<TextureLevel> levels;
    // Why the levels could not be read back, or empty.
    std::string readFailure;
};

// What the device says it takes, to tell the loader's choices from the device's needs.
struct TextureLimits {
    unsigned maxWidth = 0;
    unsigned maxHeight = 0;
    bool powerOfTwoOnly = false;  // D3DPTEXTURECAPS_POW2 without NONPOW2CONDITIONAL
    bool nonPowerOfTwoConditional = false;
};

// How the texture is sampled when drawn.
enum class TextureSampling {
    kPoint,   // the nearest texel
    kLinear,  // bilinear within level 0, as a host draws a plane seen at its own size
};

// A render target read back after drawing.
struct Rendering {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // red, green, blue, alpha, rows top to bottom
    std::string failure;        // the step that failed, or empty
};

// A corner of a triangle drawn on the render target: its place in target pixels (a pixel's
// centre at its integer coordinates, Direct3D 9's rule) and its texture coordinates.
struct ScreenVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
};

// The triangles of a mesh as a host draws them: corners and three indices a triangle.
struct ScreenMesh {
    std::vector<ScreenVertex> vertices;
    std::vector<uint16_t> indices;
};

// Where the width x height RGBA picture `expected` first differs from the top-left part of `got`
// (whose rows are gotWidth texels long): "texel X, Y channel C: GOT instead of WANT"; empty when
// it does not.
std::string FirstTexelDifference(const std::vector<uint8_t>& expected, int width, int height,
                                 const std::vector<uint8_t>& got, unsigned gotWidth);

// A window and a device made once, released in order.
class D3dTextureHost {
  public:
    D3dTextureHost();
    ~D3dTextureHost();
    D3dTextureHost(const D3dTextureHost&) = delete;
    D3dTextureHost& operator=(const D3dTextureHost&) = delete;

    // Empty when the device was made; otherwise the step that failed.
    const std::string& failure() const { return failure_; }
    TextureLimits limits() const;

    // Loads the file at `ansiPath` (in the ANSI code page) as a host does and gives every
    // level's size and the texels of the first `levelsToRead` levels.
    LoadedTexture Load(const std::string& ansiPath, unsigned levelsToRead = 1) const;

    // Loads the file as Load does and draws it over the whole of a width x height render target
    // cleared to `background` (0xAARRGGBB): one quad, each pixel's centre on a texel's centre
    // when the texture coordinates (0, 0) at the top-left to (u, v) at the bottom-right cover
    // width x height texels, alpha blended over the background, the coordinates wrapping as a
    // host's default. Gives the target's pixels.
    Rendering Draw(const std::string& ansiPath, int width, int height, float u, float v,
                   TextureSampling sampling, uint32_t background) const;

    // Loads the file as Load does and draws `mesh` with it over a width x height render target
    // cleared to `background`, alpha blended as Draw does.
    Rendering DrawMesh(const std::string& ansiPath, int width, int height, const ScreenMesh& mesh,
                       TextureSampling sampling, uint32_t background) const;

    // The mesh of the accessory `accessoryText` (an .x file's text) as the system's own mesh
    // loader reads it, its plane's bounding rectangle laid over a width x height target; empty
    // with `failure` set when the loader refuses it.
    ScreenMesh AccessoryOnTarget(const std::string& accessoryText, int width, int height,
                                 std::string* failure) const;

  private:
    void* window_ = nullptr;    // HWND
    void* direct3d_ = nullptr;  // IDirect3D9*
    void* device_ = nullptr;    // IDirect3DDevice9*
    std::string failure_;
};
