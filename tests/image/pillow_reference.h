// Reference pixels from an independent decoder: Pillow (ImageMagick for TGA), run by the
// system's python3 over tests/oracles/pil_rgba.py, which applies the readers' rules where the
// decoders' defaults differ.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

struct ReferencePicture {
    bool decoded = false;  // false when the reference decoder could not read the file
    int width = 0;
    int height = 0;
    Bytes rgba;  // width * height pixels of red, green, blue, alpha, top row first
};

// The bytes of a file, read in one piece (reference pictures can be tens of megabytes).
inline Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Decodes every path as `format` ("bmp", "png", "jpeg", "tga") in one run of the decoder.
inline std::vector<ReferencePicture> DecodeWithReference(const std::string& format,
                                                         const std::vector<std::string>& paths) {
    std::vector<ReferencePicture> pictures(paths.size());
    TempDir dir;
    std::string listing;
    for (size_t i = 0; i < paths.size(); ++i) {
        listing += paths[i] + "\t" + dir.File(std::to_string(i) + ".rgba") + "\n";
    }
    WriteFileBytes(dir.File("list.tsv"), Bytes(listing.begin(), listing.end()));
    RunCommand("/usr/bin/python3 " +
               ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pil_rgba.py") + " " +
               ShellQuote(format) + " " + ShellQuote(dir.File("list.tsv")));
    for (size_t i = 0; i < paths.size(); ++i) {
        const Bytes raw = ReadWholeFile(dir.File(std::to_string(i) + ".rgba"));
        if (raw.size() < 8) continue;
        ReferencePicture& picture = pictures[i];
        picture.width = static_cast<int>(raw[0] | raw[1] << 8 | raw[2] << 16 | raw[3] << 24);
        picture.height = static_cast<int>(raw[4] | raw[5] << 8 | raw[6] << 16 | raw[7] << 24);
        picture.rgba.assign(raw.begin() + 8, raw.end());
        picture.decoded = picture.rgba.size() == static_cast<size_t>(picture.width) *
                                                     static_cast<size_t>(picture.height) * 4;
    }
    return pictures;
}

inline ReferencePicture DecodeWithReference(const std::string& format, const std::string& path) {
    return DecodeWithReference(format, std::vector<std::string>{path}).front();
}

// Empty when the two pictures are equal; otherwise where they first differ.
inline std::string FirstDifference(int width, int height, const uint8_t* pixels,
                                   const ReferencePicture& reference) {
    if (!reference.decoded) return "the reference decoder could not read the file";
    if (width != reference.width || height != reference.height) {
        return "size " + std::to_string(width) + "x" + std::to_string(height) + ", reference " +
               std::to_string(reference.width) + "x" + std::to_string(reference.height);
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    for (size_t i = 0; i < count; ++i) {
        if (pixels[i] == reference.rgba[i]) continue;
        const size_t pixel = i / 4;
        const uint8_t* ours = pixels + pixel * 4;
        const uint8_t* theirs = reference.rgba.data() + pixel * 4;
        auto rgba = [](const uint8_t* p) {
            return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                   "," + std::to_string(p[3]);
        };
        return "pixel (" + std::to_string(pixel % static_cast<size_t>(width)) + ", " +
               std::to_string(pixel / static_cast<size_t>(width)) + ") is " + rgba(ours) +
               ", reference " + rgba(theirs);
    }
    return "";
}
