// LoadPng reads the image data of 8-bit RGB and RGBA pictures itself; libpng, which reads every
// other picture, is the oracle for those: on sound files and on every kind of damage to the image
// data, both must give the same result, the same lines and the same pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/png_file.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

// One chunk as the tests edit it: the type and the data alone. The length and CRC are left out
// because FileOf works them out again, so a changed chunk still gets both right.
struct Chunk {
    std::string type;
    Bytes data;
};

// PNG stores its numbers most significant byte first, so 00 00 01 02 reads as 258. Each byte is
// widened before its shift because a byte promoted to int could overflow the sign bit when shifted
// by 24.
uint32_t Be32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void AppendBe32(Bytes* bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes->push_back(static_cast<uint8_t>(value >> shift));
}

// Walks the chunks by their length fields and checks neither CRCs nor that a length stays inside
// the file. The caller must therefore pass a whole file, as Parse does with what SavePng wrote.
std::vector<Chunk> ChunksOf(const Bytes& file) {
    std::vector<Chunk> chunks;
    // The first chunk follows the 8-byte signature. A chunk with no data still takes 12 bytes
    // (length, type and CRC), so fewer bytes than that end the walk.
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = Be32(&file[at]);
        chunks.push_back({std::string(file.begin() + static_cast<long>(at) + 4,
                                      file.begin() + static_cast<long>(at) + 8),
                          Bytes(file.begin() + static_cast<long>(at) + 8,
                                file.begin() + static_cast<long>(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

// The file of these chunks, every CRC right.
Bytes FileOf(const std::vector<Chunk>& chunks) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& chunk : chunks) {
        AppendBe32(&file, static_cast<uint32_t>(chunk.data.size()));
        // The CRC covers the type and the data but not the length, so these two are joined before
        // it is taken.
        Bytes typed(chunk.type.begin(), chunk.type.end());
        typed.insert(typed.end(), chunk.data.begin(), chunk.data.end());
        file.insert(file.end(), typed.begin(), typed.end());
        AppendBe32(&file,
                   static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    }
    return file;
}

// Gives back the bytes the stream really holds, not the number asked for. A stream one byte too
// long comes back as bytes + 1, and a longer one fails the expectation because the buffer is full.
Bytes Inflate(const Bytes& stream, size_t bytes) {
    Bytes out(bytes + 1);  // room to see that the stream ends where the rows do
    uLongf outBytes = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &outBytes, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    out.resize(outBytes);
    return out;
}

// Compresses altered rows into a new stream whose own check value is right, so that the rows are
// the only thing wrong. compressBound gives the worst case, and the buffer is then trimmed to what
// was used.
Bytes Deflate(const Bytes& data) {
    uLongf bytes = compressBound(static_cast<uLong>(data.size()));
    Bytes out(bytes);
    EXPECT_EQ(compress(out.data(), &bytes, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(bytes);
    return out;
}

// A picture's chunks with its image data gathered into one: header first, IDAT second, IEND last.
struct Picture {
    Chunk header;
    Bytes stream;  // the zlib stream
    // The inflated rows, top to bottom, each one a filter type byte followed by the filtered bytes
    // of its pixels.
    Bytes filtered;
};

// IDAT boundaries mean nothing to the zlib stream, so the pieces are joined in file order before
// inflating. Chunks other than IHDR and IDAT are dropped, and Assemble does not bring them back.
Picture Parse(const Bytes& file, size_t filteredBytes) {
    Picture picture;
    for (const Chunk& chunk : ChunksOf(file)) {
        if (chunk.type == "IHDR") picture.header = chunk;
        if (chunk.type == "IDAT")
            picture.stream.insert(picture.stream.end(), chunk.data.begin(), chunk.data.end());
    }
    picture.filtered = Inflate(picture.stream, filteredBytes);
    return picture;
}

// The stream cut into IDAT chunks at `cuts` (offsets into it, ascending).
std::vector<Chunk> Split(const Bytes& stream, const std::vector<size_t>& cuts) {
    std::vector<Chunk> chunks;
    size_t from = 0;
    // Each cut closes one chunk, so n cuts give n + 1 chunks, and two equal cuts give an empty
    // IDAT between them. A cut must not lie beyond the stream's end.
    for (size_t cut : cuts) {
        chunks.push_back({"IDAT", Bytes(stream.begin() + static_cast<long>(from),
                                        stream.begin() + static_cast<long>(cut))});
        from = cut;
    }
    chunks.push_back({"IDAT", Bytes(stream.begin() + static_cast<long>(from), stream.end())});
    return chunks;
}

// Passing false for `end` leaves out IEND, so the file stops right after its last data chunk.
Bytes Assemble(const Chunk& header, const std::vector<Chunk>& data, bool end = true) {
    std::vector<Chunk> chunks = {header};
    chunks.insert(chunks.end(), data.begin(), data.end());
    if (end) chunks.push_back({"IEND", {}});
    return FileOf(chunks);
}

// What a caller can observe of one load, in a form that lets two readers be compared.
struct Outcome {
    int result;
    std::string output;
    Bytes pixels;
};

Outcome Load(PictureReader reader, const std::string& path) {
    LoadResult load = LoadPicture(reader, path);
    // Pixels are taken only from a successful load. Two failed loads therefore both have an empty
    // block and are compared by result and lines alone.
    return {load.result, load.output + load.errorOutput,
            load.result == kImageOk ? load.Block() : Bytes()};
}

// Both readers read the same bytes from the same path, which each call overwrites. Only agreement
// is checked here, not whether the file should load; the outcome is returned for callers that know
// the right answer.
Outcome ExpectSameAsLibpng(const std::string& path, const Bytes& file, const std::string& name) {
    SCOPED_TRACE(name);
    WriteFileBytes(path, file);
    const Outcome ours = Load(LoadPng, path);
    const Outcome libpng = Load(LoadPngThroughLibpng, path);
    EXPECT_EQ(ours.result, libpng.result);
    EXPECT_EQ(ours.output, libpng.output);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel blocks.
    EXPECT_TRUE(ours.pixels == libpng.pixels);
    return ours;
}

// Pixels that make the writer pick every filter somewhere: noise, smooth ramps and flat runs.
Bytes Mixed(int width, int height, bool transparent) {
    Bytes rgba = PatternRgba(width, height, transparent);
    // The seed is fixed, so every run tests the same pictures. The unsigned state wraps at 32
    // bits, and the noise is taken from its top bits because the low bits of such a generator
    // repeat quickly.
    uint32_t state = 99;
    for (size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const size_t row = i / (static_cast<size_t>(width) * 4);
        if (i % 4 == 3) continue;  // alpha stays as the pattern has it
        // Adds 0 to 7 to the ramp. The three rules run in order and a later one wins: row 27 is
        // first filled with noise (27 % 5 is 2) and then made flat (27 % 7 is 6).
        if (row % 3 == 1) rgba[i] = static_cast<uint8_t>(rgba[i] + (state >> 29));
        if (row % 5 == 2) rgba[i] = static_cast<uint8_t>(state >> 24);
        if (row % 7 == 6) rgba[i] = 40;
    }
    return rgba;
}

TEST(PngImageData, ReadsSoundAndDamagedDataAsLibpngDoes) {
    TempDir dir;
    const std::string path = dir.File("picture.png");
    struct Source {
        int width, height;
        bool transparent;
    };
    // The 1 x 1 picture makes the first row also the last. The same 37 x 23 size comes once opaque
    // and once with alpha, to run both pixel widths over the same shape.
    for (const Source& source : {Source{1, 1, false}, Source{3, 40, false}, Source{37, 23, false},
                                 Source{37, 23, true}, Source{200, 90, true}}) {
        const std::string size = std::to_string(source.width) + "x" +
                                 std::to_string(source.height) +
                                 (source.transparent ? " RGBA " : " RGB ");
        const Bytes rgba = Mixed(source.width, source.height, source.transparent);
        Bytes block = rgba;  // the writer may keep its filtered rows in the block
        std::string ignored;
        ASSERT_EQ(SavePicture(SavePng, source.width, source.height, block.data(), path, &ignored),
                  kImageOk);
        const Bytes written = ReadFileBytes(path);
        // Relies on the writer storing an opaque picture as RGB; otherwise the size check on the
        // filtered rows stops the test.
        const size_t pixelBytes = source.transparent ? 4 : 3;
        // The extra byte is the row's filter type. At 37 pixels of RGB a row is 37 * 3 + 1 = 112
        // bytes, and 23 rows make 2576.
        const size_t rowBytes = static_cast<size_t>(source.width) * pixelBytes + 1;
        const Picture picture = Parse(written, rowBytes * static_cast<size_t>(source.height));
        // The later cases index into the last row, so the row layout must hold before any damage
        // is made.
        ASSERT_EQ(picture.filtered.size(), rowBytes * static_cast<size_t>(source.height));
        const Bytes& stream = picture.stream;
        const size_t half = stream.size() / 2;

        // The only case with a known answer: the file must load and give back the source pixels.
        // The cases after it ask only that both readers agree.
        const Outcome sound = ExpectSameAsLibpng(path, written, size + "as written");
        EXPECT_EQ(sound.result, kImageOk);
        EXPECT_TRUE(sound.pixels == rgba);
        // For a stream of 101 bytes the cuts 1, 50, 50 and 100 give chunks of 1, 49, 0, 50 and 1
        // bytes, so even the check value at the end is split.
        ExpectSameAsLibpng(
            path, Assemble(picture.header, Split(stream, {1, half, half, stream.size() - 1})),
            size + "in IDATs of 1, some, 0, some and 1 bytes");
        ExpectSameAsLibpng(path, Assemble(picture.header, Split(stream, {}), false),
                           size + "without IEND");
        {
            std::vector<Chunk> data = Split(stream, {half});
            // PNG requires the IDATs to follow one another. The tEXt chunk itself is well formed,
            // keyword "a" and text "b", so only its place is wrong.
            data.insert(data.begin() + 1, {"tEXt", {'a', 0, 'b'}});
            ExpectSameAsLibpng(path, Assemble(picture.header, data),
                               size + "a chunk between IDATs");
        }
        {
            std::vector<Chunk> data = Split(stream, {});
            // The surplus IDAT has a right CRC; its bytes simply come after the zlib stream has
            // ended.
            data.push_back({"IDAT", {1, 2, 3}});
            ExpectSameAsLibpng(path, Assemble(picture.header, data),
                               size + "an IDAT after the stream");
            data = Split(stream, {});
            data.back().data.push_back(0);
            ExpectSameAsLibpng(path, Assemble(picture.header, data),
                               size + "a byte after the stream");
        }
        // Damage under a sound chunk structure: the stream's check value, the stream cut
        // short, filtered rows too short, too long, or with filter types beyond Paeth.
        {
            // The last four bytes of a zlib stream are its Adler-32, so this flip leaves the
            // compressed rows whole.
            Bytes badCheck = stream;
            badCheck.back() ^= 1;
            ExpectSameAsLibpng(path, Assemble(picture.header, Split(badCheck, {})),
                               size + "a wrong check value");
            const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(half));
            ExpectSameAsLibpng(path, Assemble(picture.header, Split(cut, {})),
                               size + "a stream cut in half");
            Bytes filtered = picture.filtered;
            filtered.pop_back();
            ExpectSameAsLibpng(path, Assemble(picture.header, Split(Deflate(filtered), {})),
                               size + "rows a byte short");
            filtered = picture.filtered;
            filtered.push_back(7);
            ExpectSameAsLibpng(path, Assemble(picture.header, Split(Deflate(filtered), {})),
                               size + "rows a byte long");
            // Types 0 to 4 are valid, so the last row is still decoded, perhaps to other pixels,
            // which must match as well. Types 5 and 200 do not exist in PNG.
            for (const uint8_t filter :
                 {uint8_t{0}, uint8_t{1}, uint8_t{4}, uint8_t{5}, uint8_t{200}}) {
                // Starts again from the sound rows, so that each case holds one change only.
                filtered = picture.filtered;
                filtered[rowBytes * static_cast<size_t>(source.height - 1)] = filter;
                ExpectSameAsLibpng(path, Assemble(picture.header, Split(Deflate(filtered), {})),
                                   size + "last row's filter " + std::to_string(filter));
            }
        }
        // Damage to the file itself: cut anywhere, or any byte of the image data changed
        // (so that a CRC no longer holds).
        const size_t dataStart = 8 + 25 + 8;
        // The offsets run evenly from 35, two bytes past IHDR (8 of signature and 25 of chunk), to
        // six bytes before the file's end, inside IEND.
        for (size_t step = 0; step < 12; ++step) {
            const size_t at = dataStart - 6 + (written.size() - dataStart) * step / 11;
            ExpectSameAsLibpng(path,
                               Bytes(written.begin(), written.begin() + static_cast<long>(std::min(
                                                                            at, written.size()))),
                               size + "cut at " + std::to_string(at));
            // One flipped bit in a fresh copy. It may fall in a chunk's length, type or CRC as
            // well as in its data.
            Bytes flipped = written;
            flipped[std::min(at, written.size() - 1)] ^= 0x10;
            ExpectSameAsLibpng(path, flipped, size + "byte " + std::to_string(at) + " changed");
        }
    }
}

}  // namespace
