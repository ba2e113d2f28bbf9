/*
 * Loads and draws textures on a real Direct3D 9 device and hands the results back as plain RGBA
 * bytes. The constructor makes the window, the Direct3D object and the device in that order; if
 * one fails, device_ stays null, and the other methods check for that before they use it. Draw
 * only builds a quad and passes it to DrawMesh, which also takes the mesh that AccessoryOnTarget
 * lays out. Texels read from a level and pixels read from a render target both end in
 * CopyBgraRows. Released holders free the COM objects on every way out of a method.
 */
#include "tests/windows/d3d_texture_support.h"

#include <windows.h>
// Needs the declarations of windows.h.
#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>

#include "tests/windows/com_released.h"

namespace {

IDirect3DDevice9* Device(void* device) {
    return static_cast<IDirect3DDevice9*>(device);
}

// Writes the HRESULT as eight hex digits, the form in which Direct3D errors are listed: E_FAIL
// from LockRect gives "LockRect failed (0x80004005)".
std::string Failed(const char* step, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08lx)", step,
                  static_cast<unsigned long>(result));
    return text;
}

// Copies a locked surface of four-byte B, G, R, A (or X) texels into red, green, blue, alpha.
void CopyBgraRows(const D3DLOCKED_RECT& locked, unsigned width, unsigned height, bool hasAlpha,
                  std::vector<uint8_t>* rgba) {
    rgba->resize(size_t{width} * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        // Steps by Pitch, not by width * 4, because the driver may pad its rows: three texels take
        // 12 bytes, but the next row may start at 16. The output has no such gap.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch;
        uint8_t* out = rgba->data() + size_t{y} * width * 4;
        for (unsigned x = 0; x < width; ++x) {
            out[4 * x + 0] = row[4 * x + 2];
            out[4 * x + 1] = row[4 * x + 1];
            out[4 * x + 2] = row[4 * x + 0];
            // The fourth byte of an X8R8G8B8 texel has no defined value, so it is replaced by 255
            // rather than copied.
            out[4 * x + 3] = hasAlpha ? row[4 * x + 3] : 255;
        }
    }
}

// Reads one level back as RGBA: a four-byte BGRA level directly, any other format (compressed
// ones among them) through the library's own conversion into an A8R8G8B8 surface in memory.
std::string ReadLevel(IDirect3DDevice9* device, IDirect3DTexture9* texture, unsigned level,
                      TextureLevel* out) {
    Released<IDirect3DSurface9> surface;
    HRESULT result = texture->GetSurfaceLevel(level, &surface.object);
    if (FAILED(result)) return Failed("GetSurfaceLevel", result);
    D3DSURFACE_DESC desc = {};
    surface.object->GetDesc(&desc);
    // Both formats have the byte order CopyBgraRows expects and differ only in whether the fourth
    // byte is alpha.
    if (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) {
        D3DLOCKED_RECT locked = {};
        result = surface.object->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(result)) return Failed("LockRect", result);
        CopyBgraRows(locked, desc.Width, desc.Height, desc.Format == D3DFMT_A8R8G8B8, &out->rgba);
        // The unlock has to come before the return, where the holder releases the surface.
        surface.object->UnlockRect();
        return {};
    }
    Released<IDirect3DSurface9> copy;
    // A system memory surface can be locked whatever the texture's own format is. It has the size
    // of the level, so the conversion below maps texel to texel.
    result = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, &copy.object, nullptr);
    if (FAILED(result)) return Failed("CreateOffscreenPlainSurface", result);
    // The null palettes and rectangles mean whole surfaces without a palette. D3DX_FILTER_NONE
    // avoids any resampling, and the colour key 0 turns keying off, so no texel is made
    // transparent on the way.
    result = D3DXLoadSurfaceFromSurface(copy.object, nullptr, nullptr, surface.object, nullptr,
                                        nullptr, D3DX_FILTER_NONE, 0);
    if (FAILED(result)) return Failed("D3DXLoadSurfaceFromSurface", result);
    D3DLOCKED_RECT locked = {};
    result = copy.object->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result)) return Failed("LockRect", result);
    CopyBgraRows(locked, desc.Width, desc.Height, true, &out->rgba);
    copy.object->UnlockRect();
    return {};
}

}  // namespace

// Does not throw: it stops at the first step that fails and leaves the reason in failure_. The
// object is then still complete, so its destructor runs and frees whatever was made.
D3dTextureHost::D3dTextureHost() {
    // A window of a predefined class, never shown: a windowed device only needs its handle.
    HWND window = CreateWindowExA(0, "STATIC", "textures", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        failure_ = "CreateWindowExA failed";
        return;
    }
    // Each object is stored as soon as it exists, so the destructor finds it even when a later
    // step fails.
    window_ = window;
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr) {
        failure_ = "Direct3DCreate9 failed";
        return;
    }
    direct3d_ = direct3d;
    D3DPRESENT_PARAMETERS present = {};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // In windowed mode this takes the current display format. The back buffer size is left at 0,
    // which means the size of the window's client area; drawing goes to separate targets, so
    // neither affects the results.
    present.BackBufferFormat = D3DFMT_UNKNOWN;
    present.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    const HRESULT result =
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device);
    if (FAILED(result)) {
        failure_ = Failed("CreateDevice", result);
        return;
    }
    device_ = device;
}

// Compares row by row and stops at the first unequal channel, where channels 0 to 3 are red,
// green, blue and alpha. Sizes are not checked here: `expected` needs width * height texels, and
// `got` needs at least `height` rows with gotWidth no less than `width`.
std::string FirstTexelDifference(const std::vector<uint8_t>& expected, int width, int height,
                                 const std::vector<uint8_t>& got, unsigned gotWidth) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const uint8_t want = expected[(static_cast<size_t>(y) * width + x) * 4 + c];
                // Each picture is indexed by its own row length: with width 3 and gotWidth 4,
                // texel 1, 2 starts at byte 28 of `expected` and at byte 36 of `got`.
                const uint8_t have = got[(static_cast<size_t>(y) * gotWidth + x) * 4 + c];
                if (want != have) {
                    char where[96];
                    std::snprintf(where, sizeof where, "texel %d, %d channel %d: %d instead of %d",
                                  x, y, c, int{have}, int{want});
                    return where;
                }
            }
        }
    }
    return {};
}

// Releases in the reverse order of creation, as the device was made from the Direct3D object and
// for the window. Members that were never made are null and are skipped.
D3dTextureHost::~D3dTextureHost() {
    if (device_ != nullptr) Device(device_)->Release();
    if (direct3d_ != nullptr) static_cast<IDirect3D9*>(direct3d_)->Release();
    if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

// Without a device, or when it does not give its capabilities, the limits keep their defaults,
// with both sizes 0.
TextureLimits D3dTextureHost::limits() const {
    TextureLimits limits;
    D3DCAPS9 caps = {};
    if (device_ == nullptr || FAILED(Device(device_)->GetDeviceCaps(&caps))) return limits;
    limits.maxWidth = caps.MaxTextureWidth;
    limits.maxHeight = caps.MaxTextureHeight;
    limits.nonPowerOfTwoConditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    // A device that takes other sizes under conditions sets both capability flags, so the POW2
    // flag alone does not decide. With both set, this is false and nonPowerOfTwoConditional is
    // true; with neither, both are false.
    limits.powerOfTwoOnly =
        (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 && !limits.nonPowerOfTwoConditional;
    return limits;
}

// A caller can tell the failures apart: without a device, `result` stays -1 and readFailure is
// set; when the loader refuses the file, `result` is its HRESULT and readFailure is empty; when
// only reading back fails, `result` is a success and readFailure names the step.
LoadedTexture D3dTextureHost::Load(const std::string& ansiPath, unsigned levelsToRead) const {
    LoadedTexture loaded;
    if (device_ == nullptr) {
        loaded.readFailure = "no device: " + failure_;
        return loaded;
    }
    Released<IDirect3DTexture9> texture;
    loaded.result = D3DXCreateTextureFromFileA(Device(device_), ansiPath.c_str(), &texture.object);
    if (FAILED(loaded.result)) return loaded;
    const unsigned levelCount = texture.object->GetLevelCount();
    loaded.levels.resize(levelCount);
    for (unsigned level = 0; level < levelCount; ++level) {
        D3DSURFACE_DESC desc = {};
        texture.object->GetLevelDesc(level, &desc);
        if (level == 0) loaded.format = desc.Format;
        loaded.levels[level].width = desc.Width;
        loaded.levels[level].height = desc.Height;
        // After one failed read no further level is read, so the first reason is kept, but the
        // sizes of the remaining levels are still filled in. A levelsToRead above the level count
        // reads them all.
        if (level < levelsToRead && loaded.readFailure.empty()) {
            loaded.readFailure =
                ReadLevel(Device(device_), texture.object, level, &loaded.levels[level]);
        }
    }
    return loaded;
}

Rendering D3dTextureHost::Draw(const std::string& ansiPath, int width, int height, float u, float v,
                               TextureSampling sampling, uint32_t background) const {
    // Corners half a pixel up and left, so that pixel centres fall on texel centres.
    const float right = static_cast<float>(width) - 0.5f;
    const float bottom = static_cast<float>(height) - 0.5f;
    // For a target 4 pixels wide the quad runs from -0.5 to 3.5. With u = 1, pixel 0 samples at
    // 0.5 / 4 = 0.125, the centre of the first of four texels, so linear filtering mixes in no
    // neighbour.
    ScreenMesh quad;
    quad.vertices = {
        {-0.5f, -0.5f, 0, 0}, {right, -0.5f, u, 0}, {-0.5f, bottom, 0, v}, {right, bottom, u, v}};
    // Two triangles that share the diagonal from the top-right corner to the bottom-left one.
    quad.indices = {0, 1, 2, 2, 1, 3};
    return DrawMesh(ansiPath, width, height, quad, sampling, background);
}

// Loads the mesh, converts it to a known vertex layout, then scales its x and y to the target; z
// is dropped. The result goes to DrawMesh with the same width and height. `failure` is written
// only on an error, so the caller should pass in an empty string.
ScreenMesh D3dTextureHost::AccessoryOnTarget(const std::string& accessoryText, int width,
                                             int height, std::string* failure) const {
    ScreenMesh screen;
    if (device_ == nullptr) {
        *failure = "no device: " + failure_;
        return screen;
    }
    Released<ID3DXMesh> loaded;
    HRESULT result = D3DXLoadMeshFromXInMemory(
        accessoryText.data(), static_cast<DWORD>(accessoryText.size()), D3DXMESH_SYSTEMMEM,
        Device(device_), nullptr, nullptr, nullptr, nullptr, &loaded.object);
    if (FAILED(result)) {
        *failure = Failed("D3DXLoadMeshFromXInMemory", result);
        return screen;
    }
    Released<ID3DXMesh> mesh;
    // The loader picks the vertex layout from the file's contents, for example with normals. The
    // clone has just a position and one pair of texture coordinates, which is what makes reading
    // it as Vertex valid.
    result = loaded.object->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_TEX1,
                                         Device(device_), &mesh.object);
    if (FAILED(result)) {
        *failure = Failed("CloneMeshFVF", result);
        return screen;
    }
    // Must match the FVF of the clone exactly: three floats of position, then two of texture
    // coordinates, 20 bytes in all.
    struct Vertex {
        float x, y, z, u, v;
    };
    Vertex* vertices = nullptr;
    // Indices are 16 bits wide because neither the load nor the clone asks for a 32-bit mesh.
    uint16_t* indices = nullptr;
    if (FAILED(
            mesh.object->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vertices))) ||
        FAILED(
            mesh.object->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&indices)))) {
        *failure = "locking the mesh's buffers failed";
        return screen;
    }
    const DWORD count = mesh.object->GetNumVertices();
    // Starts from the first vertex rather than from 0, so a plane that lies wholly to one side of
    // the origin still gets its true bounds.
    float left = vertices[0].x, right = vertices[0].x, top = vertices[0].y, bottom = vertices[0].y;
    for (DWORD i = 0; i < count; ++i) {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::max(top, vertices[i].y);
        bottom = std::min(bottom, vertices[i].y);
    }
    // The plane's rectangle covers the target, edge to edge (y grows upwards in the scene).
    for (DWORD i = 0; i < count; ++i) {
        // With x from -1 to 1 and a width of 64, the vertices at -1, 0 and 1 land at -0.5, 31.5
        // and 63.5. The half pixel matches the quad of Draw. y is measured down from `top`, which
        // turns the picture the right way up. The plane needs some extent in both x and y, as both
        // are divisors.
        screen.vertices.push_back(
            {(vertices[i].x - left) / (right - left) * static_cast<float>(width) - 0.5f,
             (top - vertices[i].y) / (top - bottom) * static_cast<float>(height) - 0.5f,
             vertices[i].u, vertices[i].v});
    }
    // Three indices a face. They are copied here because the pointer is valid only until the
    // unlock below.
    screen.indices.assign(indices, indices + mesh.object->GetNumFaces() * 3);
    mesh.object->UnlockIndexBuffer();
    mesh.object->UnlockVertexBuffer();
    return screen;
}

// Works in three stages: load the texture, draw into a render target of its own, then copy that
// target to system memory to read it. The states set here stay on the device, so a state that a
// new kind of drawing changes must also be set here, or later calls inherit it.
Rendering D3dTextureHost::DrawMesh(const std::string& ansiPath, int width, int height,
                                   const ScreenMesh& mesh, TextureSampling sampling,
                                   uint32_t background) const {
    Rendering rendering;
    rendering.width = width;
    rendering.height = height;
    if (device_ == nullptr) {
        rendering.failure = "no device: " + failure_;
        return rendering;
    }
    IDirect3DDevice9* device = Device(device_);
    Released<IDirect3DTexture9> texture;
    HRESULT result = D3DXCreateTextureFromFileA(device, ansiPath.c_str(), &texture.object);
    if (FAILED(result)) {
        rendering.failure = Failed("D3DXCreateTextureFromFileA", result);
        return rendering;
    }
    Released<IDirect3DSurface9> target;
    // Made without multisampling, since GetRenderTargetData refuses a multisampled target, and not
    // lockable, which is why the pixels are read through a copy.
    result = device->CreateRenderTarget(static_cast<UINT>(width), static_cast<UINT>(height),
                                        D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                        &target.object, nullptr);
    if (FAILED(result)) {
        rendering.failure = Failed("CreateRenderTarget", result);
        return rendering;
    }
    Released<IDirect3DSurface9> previous;
    // Adds a reference to the device's own target, which the holder gives back at the end.
    device->GetRenderTarget(0, &previous.object);
    device->SetRenderTarget(0, target.object);
    D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 1};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);

    // Pre-transformed corners.
    struct Corner {
        float x, y, z, rhw, u, v;
    };
    std::vector<Corner> corners;
    for (const ScreenVertex& vertex : mesh.vertices) {
        // Positions are already in target pixels. With rhw 1 and z 0 there is no perspective, so
        // texture coordinates run evenly across each triangle.
        corners.push_back({vertex.x, vertex.y, 0, 1, vertex.u, vertex.v});
    }
    const DWORD filter = sampling == TextureSampling::kPoint ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Triangles are drawn whichever way they wind, so a mesh may list its corners in either order.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The alpha channel is blended with the same factors as the colours: a texel of alpha 0.5 over
    // an opaque background reads back as 0.5 * 0.5 + 0.5 * 1 = 0.75, not as 1.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, texture.object);
    // The corners carry no colour, so both colour and alpha come from the texel alone, with
    // nothing multiplied in.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    // Samples level 0 only, even when the loader made smaller levels and the picture is drawn
    // reduced.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    result = device->BeginScene();
    if (SUCCEEDED(result)) {
        // Draws straight from the vectors, so no vertex or index buffer has to be made. The quad
        // of Draw passes 4 corners and 6 / 3 = 2 triangles.
        result = device->DrawIndexedPrimitiveUP(
            D3DPT_TRIANGLELIST, 0, static_cast<UINT>(corners.size()),
            static_cast<UINT>(mesh.indices.size() / 3), mesh.indices.data(), D3DFMT_INDEX16,
            corners.data(), sizeof(Corner));
        // Has to follow every successful BeginScene, even when the draw failed; `result` keeps the
        // draw's own code.
        device->EndScene();
    }
    // Unbinds the texture and puts the old target back before the result is checked, so that after
    // a failure too the device holds no reference to this call's objects.
    device->SetTexture(0, nullptr);
    if (previous.object != nullptr) device->SetRenderTarget(0, previous.object);
    if (FAILED(result)) {
        rendering.failure = Failed("DrawIndexedPrimitiveUP", result);
        return rendering;
    }

    Released<IDirect3DSurface9> copy;
    result = device->CreateOffscreenPlainSurface(static_cast<UINT>(width),
                                                 static_cast<UINT>(height), D3DFMT_A8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, &copy.object, nullptr);
    if (FAILED(result)) {
        rendering.failure = Failed("CreateOffscreenPlainSurface", result);
        return rendering;
    }
    // The copy must have the target's size and format and lie in system memory, because this call
    // neither scales nor converts.
    result = device->GetRenderTargetData(target.object, copy.object);
    if (FAILED(result)) {
        rendering.failure = Failed("GetRenderTargetData", result);
        return rendering;
    }
    D3DLOCKED_RECT locked = {};
    result = copy.object->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result)) {
        rendering.failure = Failed("LockRect", result);
        return rendering;
    }
    // The copy is A8R8G8B8, so its fourth byte is real alpha and is kept.
    CopyBgraRows(locked, static_cast<unsigned>(width), static_cast<unsigned>(height), true,
                 &rendering.rgba);
    copy.object->UnlockRect();
    return rendering;
}
