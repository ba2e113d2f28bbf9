// ファイル → 開く and ファイル → 貼り付け: pictures chosen in the common file dialog, and a
// picture taken from the clipboard and kept as a PNG file where the user says, each then
// converted as one drop by the window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/rgba_image.h"
#include "strings/ui_language.h"

// The open dialog's filter pattern: every name token of a format Vellumar reads, as "*.bmp;..."
std::wstring OpenFilterPattern();

// The paths of what the open dialog hands back in its buffer (OFN_EXPLORER with multiple
// selection): one full path, or the folder followed by the names, each ended by NUL, the list by
// a second NUL. UTF-8; empty for an empty buffer.
std::vector<std::string> PathsOfOpenSelection(const wchar_t* buffer, size_t units);

// Shows the open dialog (multiple selection, the filter of every picture type read) in `folder`
// (the one last used; empty: the system's choice). True with the chosen paths and the folder
// they are in; false when the user cancels.
bool ChoosePicturesToOpen(HWND owner, UiLanguage language, std::string* folder,
                          std::vector<std::string>* paths);

// A picture from the clipboard: the bytes of a PNG file as another program put them there, or
// else RGBA pixels from a device-independent bitmap.
struct ClipboardPicture {
    std::string png;  // a whole PNG file; empty when the pixels hold the picture
    PixelBlock pixels;
    int width = 0;
    int height = 0;
};

// The clipboard's picture: its registered "PNG" format when it holds one, else CF_DIBV5, else
// CF_DIB. False when the clipboard cannot be opened or holds no picture that can be read.
bool ReadClipboardPicture(HWND owner, ClipboardPicture* picture);

// The pixels of a packed device-independent bitmap (a BITMAPINFOHEADER, BITMAPV4HEADER or
// BITMAPV5HEADER with its masks or palette, then the bits) of 1, 4, 8, 16, 24 or 32 bits a pixel
// uncompressed or with bit fields, as RGBA top row first. A 32-bit bitmap keeps its alpha where
// its header gives an alpha mask, or where it is BI_RGB and any pixel's fourth byte is not 0
// (the convention of programs that put alpha in it); otherwise every pixel is opaque. False for
// anything short, compressed or too large.
bool DecodePackedDib(const uint8_t* data, size_t size, ClipboardPicture* picture);

// The name the save dialog suggests for a pasted picture: string 364 followed by the date and
// time, "2027-01-01 223000.png".
std::wstring SuggestedPasteName(const SYSTEMTIME& time, UiLanguage language);

// Shows the save dialog for a pasted picture in `folder` (the one last used) with `name`
// suggested, asking before it replaces a file. True with the path chosen (ending in .png) and
// its folder; false when the user cancels.
bool ChoosePasteTarget(HWND owner, UiLanguage language, const std::wstring& name,
                       std::string* folder, std::string* path);

// Writes the picture to `path` as a PNG file, whole or not at all: to a new file beside it, then
// moved over it. False when it could not be written; any file at `path` is then as it was.
bool SaveClipboardPicture(ClipboardPicture& picture, const std::string& path);
