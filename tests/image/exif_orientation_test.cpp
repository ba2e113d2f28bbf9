// The EXIF orientation of JPEG photographs: the tag is read from the file's first segments, and a
// converted copy (never the dropped file itself) is stored upright, as Pillow turns it.
#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Only the low 16 bits of the value are written, since the casts to a byte drop the rest in the
// big-endian branch; a caller with more to store goes through Append32.
void Append16(Bytes* bytes, uint32_t value, bool bigEndian) {
    if (bigEndian) {
        bytes->insert(bytes->end(),
                      {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    } else {
        AppendLe16(bytes, value);
    }
}

// The flag decides the order of the two halves here and the order of the bytes inside each half in
// Append16. 0x00010006 becomes 00 01 00 06 big-endian and 06 00 01 00 little-endian.
void Append32(Bytes* bytes, uint32_t value, bool bigEndian) {
    Append16(bytes, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Append16(bytes, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// TIFF field type codes, as a directory entry stores them.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint16_t kSignedLong = 9;

// An APP1 EXIF segment whose first directory holds one entry (tag, type, count, value); the
// value takes the entry's first two bytes for a SHORT, all four otherwise.
Bytes ExifSegment(uint32_t value, bool bigEndian, uint16_t tag = 0x0112, uint16_t type = kShort,
                  uint32_t count = 1) {
    // The byte order mark starts the TIFF block, and offsets inside the block count from here, not
    // from the start of the file.
    Bytes tiff = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    Append16(&tiff, 42, bigEndian);
    // Offset of the first directory: mark, magic number and this field take 2 + 2 + 4 = 8 bytes,
    // so the directory follows directly.
    Append32(&tiff, 8, bigEndian);
    Append16(&tiff, 1, bigEndian);
    Append16(&tiff, tag, bigEndian);
    Append16(&tiff, type, bigEndian);
    Append32(&tiff, count, bigEndian);
    // A SHORT sits at the front of the four-byte value field. Written as 32 bits, a big-endian 6
    // would be 00 00 00 06 and its first two bytes would read as 0; in little-endian both ways
    // give the same bytes.
    if (type == kShort) {
        Append16(&tiff, value, bigEndian);
        Append16(&tiff, 0, bigEndian);
    } else {
        Append32(&tiff, value, bigEndian);
    }
    // A next-directory offset of zero ends the chain of directories.
    Append32(&tiff, 0, bigEndian);
    Bytes segment = {0xFF, 0xE1};
    // A JPEG segment length counts its own two bytes but not the marker: 2 + 6 + 26 = 34 here, for
    // a segment of 36 bytes. It is big-endian whatever order the TIFF block uses.
    const size_t length = 2 + 6 + tiff.size();
    segment.push_back(static_cast<uint8_t>(length >> 8));
    segment.push_back(static_cast<uint8_t>(length));
    // The written NUL and the literal's own terminator make the array six bytes long, which is
    // exactly the EXIF identifier with its two zero bytes.
    const char exif[] = "Exif\0";
    segment.insert(segment.end(), exif, exif + 6);
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

// A JPEG file with `segment` right after its start-of-image marker.
Bytes WithSegment(const Bytes& jpeg, const Bytes& segment) {
    // The start-of-image marker is two bytes, so the picture must hold at least those; everything
    // after them moves back by the segment's length.
    Bytes file(jpeg.begin(), jpeg.begin() + 2);
    file.insert(file.end(), segment.begin(), segment.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

Bytes SmallJpeg(const TempDir& dir, int width, int height) {
    Bytes pixels = PatternRgba(width, height, false);
    const std::string path = dir.File("plain.jpg");
    // EXPECT, not ASSERT, because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_EQ(SaveJpeg(width, height, pixels.data(), path.c_str()), 0);
    return ReadFileBytes(path);
}

}  // namespace

TEST(ExifOrientation, ReadsTheTagInEitherByteOrderAndIgnoresWhatIsNotIt) {
    TempDir dir;
    const Bytes jpeg = SmallJpeg(dir, 4, 2);
    for (uint16_t value = 1; value <= 8; ++value) {
        for (uint16_t type : {kShort, kLong, kSignedLong}) {
            for (bool bigEndian : {false, true}) {
                SCOPED_TRACE("type " + std::to_string(type) + ", value " + std::to_string(value));
                const Bytes file = WithSegment(jpeg, ExifSegment(value, bigEndian, 0x0112, type));
                EXPECT_EQ(ExifOrientationOfJpeg(file.data(), file.size()), value);
            }
        }
    }
    // A small segment to step over: its length of 4 covers the two length bytes and the two
    // letters, so the EXIF marker comes six bytes after this one starts.
    const Bytes app0 = {0xFF, 0xE0, 0x00, 0x04, 'J', 'F'};
    // An orientation of 1 means the tag was absent or turned down. Most rejected rows carry a 6,
    // so a skipped check would show as 6: 0xFFFFFFFA is -6 as a signed number, and 0x10006 cut to
    // 16 bits is 6.
    const struct {
        const char* name;
        Bytes file;
        int orientation;
    } cases[] = {
        {"no EXIF segment", jpeg, 1},
        {"after another segment",
         WithSegment(jpeg,
                     [&] {
                         Bytes both = app0;
                         const Bytes exif = ExifSegment(6, false);
                         both.insert(both.end(), exif.begin(), exif.end());
                         return both;
                     }()),
         6},
        {"value 9", WithSegment(jpeg, ExifSegment(9, false)), 1},
        {"value 0", WithSegment(jpeg, ExifSegment(0, true)), 1},
        {"another tag", WithSegment(jpeg, ExifSegment(6, false, 0x0110)), 1},
        {"type RATIONAL", WithSegment(jpeg, ExifSegment(6, false, 0x0112, kRational)), 1},
        {"type BYTE", WithSegment(jpeg, ExifSegment(6, false, 0x0112, 1)), 1},
        {"negative SLONG", WithSegment(jpeg, ExifSegment(0xFFFFFFFA, true, 0x0112, kSignedLong)),
         1},
        {"LONG beyond 16 bits", WithSegment(jpeg, ExifSegment(0x10006, false, 0x0112, kLong)), 1},
        {"two values", WithSegment(jpeg, ExifSegment(6, false, 0x0112, kShort, 2)), 1},
        {"segment cut short",
         [&] {
             Bytes cut = WithSegment(jpeg, ExifSegment(6, false));
             // Thirty bytes end just before the entry's value field: 2 for the start marker, 10
             // for the segment's marker, length and identifier, 8 for the TIFF header, 2 for the
             // entry count and 8 for tag, type and count. The segment length still promises the
             // rest.
             cut.resize(30);
             return cut;
         }(),
         1},
        {"not a JPEG file", Bytes{'G', 'I', 'F', '8'}, 1},
        {"empty", Bytes{}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExifOrientationOfJpeg(c.file.data(), c.file.size()), c.orientation);
    }
}

// Cameras and editors also write the tag as a LONG or an SLONG; Pillow turns such photographs
// too, and the reader must turn them the same way.
TEST(ExifOrientation, EveryIntegerTypeTurnsThePhotoAsPillowDoes) {
    TempDir dir;
    // Unequal sides make a quarter turn visible in the size as well: 5 x 3 becomes 3 x 5.
    const Bytes jpeg = SmallJpeg(dir, 5, 3);
    struct Photo {
        std::string path;
        uint16_t type;
        uint32_t value;
        bool bigEndian;
    };
    std::vector<Photo> photos;
    std::vector<std::string> paths;
    for (uint16_t type : {kShort, kLong, kSignedLong}) {
        for (uint32_t value : {3u, 6u, 7u, 8u}) {
            // Both byte orders get covered without doubling the files: 6 and 8 are big-endian, 3
            // and 7 little-endian.
            const bool bigEndian = value % 2 == 0;
            const std::string path =
                dir.File("photo-" + std::to_string(type) + "-" + std::to_string(value) + ".jpg");
            WriteFileBytes(path, WithSegment(jpeg, ExifSegment(value, bigEndian, 0x0112, type)));
            photos.push_back({path, type, value, bigEndian});
            paths.push_back(path);
        }
    }
    // One call decodes the whole batch. The photos and paths lists are filled side by side, so
    // references[i] belongs to photos[i].
    const std::vector<ReferencePicture> references = DecodeWithReference("jpeg-upright", paths);
    for (size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE("type " + std::to_string(photos[i].type) + ", value " +
                     std::to_string(photos[i].value));
        LoadResult load = LoadPicture(LoadJpeg, photos[i].path);
        ASSERT_EQ(load.result, kImageOk);
        const int orientation = ReadExifOrientation(photos[i].path.c_str());
        EXPECT_EQ(orientation, static_cast<int>(photos[i].value));
        // Width and height are passed by pointer because values 5 to 8 swap them; the comparison
        // below must use the turned size.
        ASSERT_EQ(TurnUpright(orientation, &load.pixels, &load.width, &load.height), kImageOk);
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(), references[i]), "");
    }
}

TEST(ExifOrientation, ACopyIsStoredUprightAndItsAccessoryFollowsTheUprightSize) {
    TempDir dir;
    const Bytes jpeg = SmallJpeg(dir, 5, 3);
    ConversionOptions copyAsPng;
    copyAsPng.convertImage = 1;
    copyAsPng.outputFormat = kFormatPng;
    RecordingHost host;
    for (uint16_t value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        const std::string photo = dir.File("photo" + std::to_string(value) + ".jpg");
        WriteFileBytes(photo, WithSegment(jpeg, ExifSegment(value, value % 2 == 0)));
        testing::internal::CaptureStdout();
        // The result is kept and checked only after the capture has ended, so a failed assertion
        // cannot leave the test with stdout still captured.
        const bool converted = IsConverted(ConvertOneFile(photo.c_str(), copyAsPng, host));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(converted);
        const std::string copy = dir.File("photo" + std::to_string(value) + ".png");
        const LoadResult upright = LoadPicture(LoadPng, copy);
        ASSERT_EQ(upright.result, kImageOk);
        EXPECT_EQ(FirstDifference(upright.width, upright.height, upright.pixels.get(),
                                  DecodeWithReference("jpeg-upright", photo)),
                  "");

        // The accessory is the one an upright picture of that size gets.
        const std::string reference = dir.File("reference.png");
        // The upright copy's own bytes under another name, converted with default options, give
        // the expected accessory. The file and its accessory are replaced in each round.
        WriteFileBytes(reference, ReadFileBytes(copy));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(IsConverted(ConvertOneFile(reference.c_str(), ConversionOptions(), host)));
        testing::internal::GetCapturedStdout();
        std::string expected = AsString(ReadFileBytes(dir.File("reference.x")));
        const size_t name = expected.find("reference.png");
        ASSERT_NE(name, std::string::npos);
        // The two accessories may differ only in the picture's name, so the 13 characters of
        // "reference.png" are swapped for the copy's name; only the first occurrence is replaced.
        expected.replace(name, 13, "photo" + std::to_string(value) + ".png");
        EXPECT_EQ(AsString(ReadFileBytes(dir.File("photo" + std::to_string(value) + ".x"))),
                  expected);
    }
}

// The same pixels are converted with and without an orientation of 6. Had the tag been applied,
// the accessory would follow a 3 x 5 picture instead of the stored 5 x 3 one.
TEST(ExifOrientation, WithoutACopyTheAccessoryFollowsTheStoredPixels) {
    TempDir dir;
    const Bytes jpeg = SmallJpeg(dir, 5, 3);
    RecordingHost host;
    WriteFileBytes(dir.File("turned.jpg"), WithSegment(jpeg, ExifSegment(6, false)));
    WriteFileBytes(dir.File("stored.jpg"), jpeg);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(
        IsConverted(ConvertOneFile(dir.File("turned.jpg").c_str(), ConversionOptions(), host)));
    ASSERT_TRUE(
        IsConverted(ConvertOneFile(dir.File("stored.jpg").c_str(), ConversionOptions(), host)));
    testing::internal::GetCapturedStdout();
    std::string expected = AsString(ReadFileBytes(dir.File("stored.x")));
    expected.replace(expected.find("stored.jpg"), 10, "turned.jpg");
    EXPECT_EQ(AsString(ReadFileBytes(dir.File("turned.x"))), expected);
    // The source photograph must come through byte for byte, its orientation tag included.
    EXPECT_EQ(ReadFileBytes(dir.File("turned.jpg")), WithSegment(jpeg, ExifSegment(6, false)));
}
