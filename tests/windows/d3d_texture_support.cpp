#include "tests/windows/d3d_texture_support.h"

#include <windows.h>
// Needs the declarations of windows.h.
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdio>

namespace {

template <typename T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) object->Release();
    }
};

IDirect3DDevice9* Device(void* device) {
    return static_cast<IDirect3DDevice9*>(device);
}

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
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch;
        uint8_t* out = rgba->data() + size_t{y} * width * 4;
        for (unsigned x = 0; x < width; ++x) {
            out[4 * x + 0] = row[4 * x + 2];
            out[4 * x + 1] = row[4 * x + 1];
            out[4 * x + 2] = row[4 * x + 0];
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
    if (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) {
        D3DLOCKED_RECT locked = {};
        result = surface.object->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(result)) return Failed("LockRect", result);
        CopyBgraRows(locked, desc.Width, desc.Height, desc.Format == D3DFMT_A8R8G8B8, &out->rgba);
        surface.object->UnlockRect();
        return {};
    }
    Released<IDirect3DSurface9> copy;
    result = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, &copy.object, nullptr);
    if (FAILED(result)) return Failed("CreateOffscreenPlainSurface", result);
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

D3dTextureHost::D3dTextureHost() {
    // A window of a predefined class, never shown: a windowed device only needs its handle.
    HWND window = CreateWindowExA(0, "STATIC", "textures", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        failure_ = "CreateWindowExA failed";
        return;
    }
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

D3dTextureHost::~D3dTextureHost() {
    if (device_ != nullptr) Device(device_)->Release();
    if (direct3d_ != nullptr) static_cast<IDirect3D9*>(direct3d_)->Release();
    if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

TextureLimits D3dTextureHost::limits() const {
    TextureLimits limits;
    D3DCAPS9 caps = {};
    if (device_ == nullptr || FAILED(Device(device_)->GetDeviceCaps(&caps))) return limits;
    limits.maxWidth = caps.MaxTextureWidth;
    limits.maxHeight = caps.MaxTextureHeight;
    limits.nonPowerOfTwoConditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    limits.powerOfTwoOnly =
        (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 && !limits.nonPowerOfTwoConditional;
    return limits;
}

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
        if (level < levelsToRead && loaded.readFailure.empty()) {
            loaded.readFailure =
                ReadLevel(Device(device_), texture.object, level, &loaded.levels[level]);
        }
    }
    return loaded;
}
