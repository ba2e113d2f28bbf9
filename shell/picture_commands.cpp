/*
 * Brings pictures in from the open dialog and the clipboard, and writes a clipboard picture out as
 * a PNG file. ChoosePicturesToOpen builds its filter from the format table, runs the dialog and
 * splits the returned buffer into UTF-8 paths. Pasting works on a ClipboardPicture:
 * ReadClipboardPicture fills it with PNG bytes or with pixels from DecodePackedDib,
 * ChoosePasteTarget asks for the path, and SaveClipboardPicture writes whichever form is filled.
 * Both choosers start in the caller's folder and change it only on success.
 */
#include "shell/picture_commands.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/utf8_text.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "image/png_file.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"
#include "strings/string_ids.h"

namespace {

// Room for the names of many pictures chosen at once.
constexpr DWORD kOpenBufferUnits = 1 << 16;
// The extra unit is for the closing NUL, which ChoosePasteTarget relies on when it cuts a long
// name.
constexpr DWORD kSaveBufferUnits = kMaxPathUnits + 1;
// A clipboard bitmap larger than this on a side is refused, as the picture readers refuse one.
constexpr int32_t kMaxDibSide = 65535;
// Compared with the start of the clipboard's "PNG" data, so that data of another kind under that
// name falls through to the bitmap formats.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kV4HeaderSize = 108;   // BITMAPV4HEADER
constexpr uint32_t kV5HeaderSize = 124;   // BITMAPV5HEADER
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Builds the value from single bytes, low byte first, so the address needs no alignment: 28 00 00
// 00 reads as 40. It checks no bounds; the caller compares the size first.
uint32_t Read32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Read16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// One channel of a bit-field pixel: the bits under the mask, scaled to 0-255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    // Finds the lowest set bit and the largest value of the field: mask 0x03E0 gives shift 5 and
    // maximum 31. A zero mask has to leave first, since the loop would find no set bit to stop at;
    // its maximum stays 0, which Of tests before it divides.
    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        maximum = mask >> shift;
    }
    uint8_t Of(uint32_t pixel) const {
        if (maximum == 0) return 0;
        const uint32_t value = (pixel & mask) >> shift;
        // Adding half the maximum rounds to the nearest step: a 5-bit 16 gives (4080 + 15) / 31 =
        // 132, and 31 gives 255.
        return static_cast<uint8_t>((value * 255u + maximum / 2) / maximum);
    }
};

// Where the folder of a path ends ("C:\\art\\sign.png" -> "C:\\art").
std::string FolderOf(const std::string& path) {
    size_t length = FolderPartLength(path.c_str());
    while (length > 0 && (path[length - 1] == '\\' || path[length - 1] == '/')) --length;
    // A drive's root keeps its backslash.
    if (length == 2 && path.size() > 2 && path[1] == ':') length = 3;
    return path.substr(0, length);
}

// A filter for the common dialogs: its name with the pattern shown, then the pattern.
std::wstring Filter(const std::wstring& name, const std::wstring& pattern) {
    // The dialog reads a list of NUL-ended pairs closed by one more NUL, as in "name (*.png)",
    // NUL, "*.png", NUL, NUL. The NULs are pushed one by one because appending a literal would
    // stop at its first NUL.
    std::wstring filter = name + L" (" + pattern + L")";
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

// The clipboard's data of `format` while the clipboard is open, copied out.
bool CopyClipboardData(UINT format, std::string* bytes) {
    // The clipboard keeps ownership of this memory, so it is copied and unlocked but not freed.
    // GlobalSize may report more than was stored, so the copy can carry extra bytes at its end,
    // which DecodePackedDib tolerates.
    const HANDLE data = GetClipboardData(format);
    if (data == nullptr) return false;
    const SIZE_T size = GlobalSize(data);
    const void* locked = GlobalLock(data);
    if (locked == nullptr) return false;
    bytes->assign(static_cast<const char*>(locked), size);
    GlobalUnlock(data);
    return size > 0;
}

// The common dialog's record: its owner, its filter, the buffer for the chosen path or paths
// (which may hold a suggested name), the folder it opens in (empty: the system's choice) and its
// flags besides the ones both dialogs share. The pointers are the caller's, alive while the
// dialog runs.
OPENFILENAMEW FileDialog(HWND owner, const std::wstring& filter, std::vector<wchar_t>& buffer,
                         const std::wstring& folder, DWORD flags) {
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // OFN_EXPLORER makes a multiple selection come back separated by NULs, the form
    // PathsOfOpenSelection splits.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
    return dialog;
}

// Declared right after a successful OpenClipboard, so each later return closes the clipboard;
// while it stays open, other programs cannot use it.
struct ClipboardCloser {
    ~ClipboardCloser() { CloseClipboard(); }
};

}  // namespace

std::wstring OpenFilterPattern() {
    std::wstring pattern;
    for (const PictureFormat& format : PictureFormats()) {
        // A format without a reader cannot be opened, so its tokens stay out of the filter. A
        // token list shorter than its array ends at the first null.
        if (format.reader == nullptr) continue;
        for (const char* token : format.nameTokens) {
            if (token == nullptr) break;
            if (!pattern.empty()) pattern += L';';
            pattern += L"*." + WideText(token);
        }
    }
    return pattern;
}

std::vector<std::string> PathsOfOpenSelection(const wchar_t* buffer, size_t units) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    // An empty string ends the list, which is how the second NUL is met. The test against `units`
    // also stops a buffer without a closing NUL, where `start` ends up past the end.
    while (start < units && buffer[start] != L'\0') {
        size_t end = start;
        while (end < units && buffer[end] != L'\0') ++end;
        parts.emplace_back(buffer + start, end - start);
        start = end + 1;
    }
    std::vector<std::string> paths;
    // A single part is already a full path. With more, the first is the folder: "C:\art", "a.png",
    // "b.png" gives C:\art\a.png and C:\art\b.png.
    if (parts.size() == 1) {
        paths.push_back(Utf8Text(parts[0].c_str()));
        return paths;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        std::wstring path = parts[0];
        // A drive's root such as "C:\" already ends in a backslash and must not get a second one.
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        paths.push_back(Utf8Text((path + parts[i]).c_str()));
    }
    return paths;
}

bool ChoosePicturesToOpen(HWND owner, UiLanguage language, std::string* folder,
                          std::vector<std::string>* paths) {
    const std::wstring filter =
        Filter(LoadTextWide(IDS_OPEN_FILTER, language), OpenFilterPattern());
    std::vector<wchar_t> buffer(kOpenBufferUnits, L'\0');
    const std::wstring initialFolder = WideText(*folder);
    OPENFILENAMEW dialog = FileDialog(owner, filter, buffer, initialFolder,
                                      OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (!GetOpenFileNameW(&dialog)) return false;
    *paths = PathsOfOpenSelection(buffer.data(), buffer.size());
    if (paths->empty()) return false;
    // With several names the buffer starts with their folder; with one, the path holds it.
    *folder = FolderOf(paths->front());
    return true;
}

bool DecodePackedDib(const uint8_t* data, size_t size, ClipboardPicture* picture) {
    if (size < kInfoHeaderSize) return false;
    // The header's first field is its own size, which tells the three accepted kinds apart. The
    // later reads at fixed offsets depend on this check: the shortest header has 40 bytes, and the
    // alpha mask at 52 is read only from a longer one.
    const uint32_t headerSize = Read32(data);
    if ((headerSize != kInfoHeaderSize && headerSize != kV4HeaderSize &&
         headerSize != kV5HeaderSize) ||
        size < headerSize) {
        return false;
    }
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t rawHeight = static_cast<int32_t>(Read32(data + 8));
    const uint16_t bits = Read16(data + 14);
    const uint32_t compression = Read32(data + 16);
    const uint32_t colorsUsed = Read32(data + 32);
    // INT32_MIN is refused because its negation below would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > kMaxDibSide) {
        return false;
    }
    // A negative height means the rows are stored top first; a positive one means bottom first.
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (height > kMaxDibSide) return false;
    const bool bitFields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (compression != kBiRgb && !bitFields) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    if (bitFields && bits != 16 && bits != 32) return false;

    // The masks: in a V4 or V5 header, after an info header with bit fields, or the defaults.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t offset = headerSize;
    if (bitFields && headerSize == kInfoHeaderSize) {
        // These masks follow the 40-byte header and are not part of it, so `offset` moves past
        // them: by 12 bytes for three masks, 16 for four.
        const size_t count = compression == kBiAlphaBitfields ? 4 : 3;
        if (size < offset + count * 4) return false;
        for (size_t i = 0; i < count; ++i) masks[i] = Read32(data + offset + i * 4);
        offset += count * 4;
    } else if (bitFields) {
        // The longer headers hold the four masks inside, at bytes 40, 44, 48 and 52, so `offset`
        // stays at the header's end.
        for (size_t i = 0; i < 4; ++i) masks[i] = Read32(data + 40 + i * 4);
    } else if (bits == 16) {
        // Without bit fields, 16 bits are 5 each for red, green and blue, with the top bit unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    // A V4 or V5 header names its alpha mask even without bit fields.
    if (!bitFields && bits == 32 && headerSize >= kV4HeaderSize) masks[3] = Read32(data + 52);

    const uint8_t* palette = nullptr;
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        // A count of 0 stands for the full palette, 256 entries at 8 bits. A smaller count is
        // kept, and the pixel loop checks each index against it.
        paletteSize = colorsUsed != 0 ? colorsUsed : (1u << bits);
        if (paletteSize > (1u << bits)) return false;
        if (size < offset + size_t{paletteSize} * 4) return false;
        palette = data + offset;
        offset += size_t{paletteSize} * 4;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (120 + 31)
    // / 32 * 4 gives 16.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    size_t imageBytes = 0;
    size_t rgbaBytes = 0;
    // The checks above keep `offset` within `size`, so the subtraction cannot wrap. Both sizes are
    // settled before any memory is allocated.
    if (!CheckedImageBytes(static_cast<int64_t>(stride), height, 1, &imageBytes) ||
        !CheckedImageBytes(width, height, 4, &rgbaBytes) || size - offset < imageBytes) {
        return false;
    }
    PixelBlock pixels = AllocateBlock(rgbaBytes);
    if (!pixels) return false;

    const Channel red(masks[0]);
    const Channel green(masks[1]);
    const Channel blue(masks[2]);
    const Channel alpha(masks[3]);
    // BI_RGB with 32 bits: the fourth byte is alpha when any pixel sets it.
    bool alphaInFourthByte = false;
    // The scan stops at the first fourth byte that is not 0. If all are 0 the byte is taken as
    // unused, since reading it as alpha would make the whole picture transparent.
    if (bits == 32 && compression == kBiRgb && masks[3] == 0) {
        for (int32_t y = 0; y < height && !alphaInFourthByte; ++y) {
            const uint8_t* row = data + offset + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    alphaInFourthByte = true;
                    break;
                }
            }
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        // Output is top row first, so a bottom-up bitmap is read from its last row: at height 3,
        // output row 0 comes from stored row 2.
        const int32_t sourceRow = topDown ? y : height - 1 - y;
        const uint8_t* row = data + offset + static_cast<size_t>(sourceRow) * stride;
        uint8_t* out = pixels.get() + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const uint8_t packed = row[x / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 is in byte 1
                // with shift 4 and pixel 3 in the same byte with shift 0.
                const int shift = (perByte - 1 - x % perByte) * bits;
                const uint32_t index = (packed >> shift) & ((1u << bits) - 1);
                if (index >= paletteSize) return false;
                // Palette entries are stored blue, green, red and an unused byte, so the order is
                // turned round and alpha set to 255.
                out[0] = palette[index * 4 + 2];
                out[1] = palette[index * 4 + 1];
                out[2] = palette[index * 4];
                out[3] = 255;
            } else if (bits == 24) {
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3];
                out[3] = 255;
            } else {
                const uint32_t pixel = bits == 16 ? Read16(row + x * 2) : Read32(row + x * 4);
                out[0] = red.Of(pixel);
                out[1] = green.Of(pixel);
                out[2] = blue.Of(pixel);
                if (alphaInFourthByte) {
                    out[3] = row[x * 4 + 3];
                } else {
                    out[3] = masks[3] != 0 ? alpha.Of(pixel) : 255;
                }
            }
        }
    }
    // The result is handed over only here, so a failure above leaves `picture` untouched. The PNG
    // bytes are cleared because SaveClipboardPicture prefers them to the pixels.
    picture->png.clear();
    picture->pixels = std::move(pixels);
    picture->width = width;
    picture->height = height;
    return true;
}

bool ReadClipboardPicture(HWND owner, ClipboardPicture* picture) {
    if (!OpenClipboard(owner)) return false;
    const ClipboardCloser closer;
    // Registering a name that is already known returns the same id, so this matches the format
    // other programs registered as "PNG".
    const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
    std::string bytes;
    if (pngFormat != 0 && IsClipboardFormatAvailable(pngFormat) &&
        CopyClipboardData(pngFormat, &bytes) && bytes.size() > sizeof(kPngSignature) &&
        std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) == 0) {
        picture->png = std::move(bytes);
        picture->pixels.reset();
        picture->width = picture->height = 0;
        return true;
    }
    // CF_DIBV5 comes first because its header can carry an alpha mask. If its data cannot be
    // copied or decoded, CF_DIB still gets its turn.
    for (const UINT format : {UINT{CF_DIBV5}, UINT{CF_DIB}}) {
        if (!IsClipboardFormatAvailable(format) || !CopyClipboardData(format, &bytes)) continue;
        if (DecodePackedDib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                            picture)) {
            return true;
        }
    }
    return false;
}

std::wstring SuggestedPasteName(const SYSTEMTIME& time, UiLanguage language) {
    wchar_t stamp[32];
    // The time has no colons, as Windows does not allow them in file names. The 21 characters of a
    // usual stamp and the NUL fit in 32.
    swprintf(stamp, 32, L"%04u-%02u-%02u %02u%02u%02u.png", time.wYear, time.wMonth, time.wDay,
             time.wHour, time.wMinute, time.wSecond);
    return LoadTextWide(IDS_PASTE_NAME_PREFIX, language) + stamp;
}

bool ChoosePasteTarget(HWND owner, UiLanguage language, const std::wstring& name,
                       std::string* folder, std::string* path) {
    const std::wstring filter = Filter(LoadTextWide(IDS_PASTE_FILTER, language), L"*.png");
    std::vector<wchar_t> buffer(kSaveBufferUnits, L'\0');
    // A name that is too long is cut one unit short of the buffer, so the last NUL remains.
    std::copy_n(name.c_str(), std::min<size_t>(name.size(), kSaveBufferUnits - 1), buffer.data());
    const std::wstring initialFolder = WideText(*folder);
    OPENFILENAMEW dialog =
        FileDialog(owner, filter, buffer, initialFolder, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    // Added by the dialog when the user types a name without an extension.
    dialog.lpstrDefExt = L"png";
    if (!GetSaveFileNameW(&dialog)) return false;
    *path = Utf8Text(buffer.data());
    if (path->empty()) return false;
    *folder = FolderOf(*path);
    return true;
}

bool SaveClipboardPicture(ClipboardPicture& picture, const std::string& path) {
    const std::wstring target = WideOfUtf8(path.c_str());
    // Being in the same folder, the new file is on the same volume, so the move at the end is a
    // rename and not a copy.
    const std::wstring fresh = target + L".new";
    bool written = false;
    if (!picture.png.empty()) {
        const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD count = 0;
            written = WriteFile(file, picture.png.data(), static_cast<DWORD>(picture.png.size()),
                                &count, nullptr) != 0 &&
                      count == picture.png.size();
            // CloseHandle stands first so that it runs even after a failed write; the other order
            // would skip it and leave the file open, and the deletion below would fail.
            written = CloseHandle(file) != 0 && written;
        }
    } else if (picture.pixels) {
        written = SavePng(picture.width, picture.height, picture.pixels.get(),
                          Utf8Text(fresh.c_str()).c_str()) == kImageOk;
    }
    // Reached by both forms of the picture. A failed write or move removes the partial file, and
    // the target is not touched before the move.
    if (!written || !MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}
