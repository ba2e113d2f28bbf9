// The outline mesh as the Open Asset Import Library reads it back: rasterised in texture space it
// covers every visible pixel and little more, and every vertex keeps the rectangle's map from
// texture coordinates to positions.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/accessory_writer.h"
#include "engine/outline_mesh.h"
#include "tests/support/test_support.h"

namespace {

// One test picture, given as a function instead of an image file: Pixels() samples alpha once per
// pixel, and the test holds the mesh to maxCoverRatio after counting covered and visible pixels.
struct Sprite {
    const char* name;
    int width;
    int height;
    double (*alpha)(int x, int y);  // 0 to 1
    double maxCoverRatio;           // covered area over visible area, at most
};

// A disc centred on (128, 100) with a soft edge one pixel wide: alpha is 1 up to 89.5 pixels from
// the centre, 0.5 at 90 and 0 from 90.5 on.
double DiscAlpha(int x, int y) {
    return std::clamp(90.5 - std::hypot(x + 0.5 - 128, y + 0.5 - 100), 0.0, 1.0);
}

// A ring and a separate bar with a hole: three parts, one of them hollow.
double LogoAlpha(int x, int y) {
    // The added halves measure from the pixel's centre. The ring reaches x = 110 at most and the
    // bar starts at 130, so the gap keeps them separate parts.
    const double r = std::hypot(x + 0.5 - 60, y + 0.5 - 60);
    if (r > 25 && r < 50) return 1;
    const bool bar = x >= 130 && x < 230 && y >= 40 && y < 80;
    const bool hole = x >= 160 && x < 200 && y >= 50 && y < 70;
    return bar && !hole ? 1 : 0;
}

// Scattered single pixels: more pieces than the cap at the finest grid.
double NoiseAlpha(int x, int y) {
    // Unsigned products wrap by definition, so the scatter is the same on every run and platform.
    const uint32_t h =
        (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    return h % 23 == 0 ? 1 : 0;
}

double OpaqueAlpha(int, int) {
    return 1;
}

// The sizes must leave room for the shapes, whose coordinates are fixed in the functions above:
// the disc, for one, spans about 38 to 218 across and 10 to 190 down.
const Sprite kSprites[] = {
    {"disc", 256, 200, DiscAlpha, 1.12},
    {"logo", 240, 120, LogoAlpha, 1.35},
    {"noise", 300, 170, NoiseAlpha, 30.0},  // the cap forces a coarse grid: most is covered
    {"opaque", 20, 10, OpaqueAlpha, 1.0},
};

Bytes Pixels(const Sprite& sprite) {
    // Filling with 255 makes every pixel white, so the loop has only the alpha byte to set.
    Bytes rgba(static_cast<size_t>(sprite.width) * sprite.height * 4, 255);
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            // Rounding decides what counts as visible: an alpha below 0.5 / 255 becomes 0, and the
            // checks read these bytes, not the function.
            rgba[(static_cast<size_t>(y) * sprite.width + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(sprite.alpha(x, y) * 255));
        }
    }
    return rgba;
}

// Twice the signed area of the triangle a, b, p. The sign tells on which side of the line from a
// to b the point lies, and 0 puts it on the line: (0,0), (1,0), (0,1) gives 1.
double Cross(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

TEST(OutlineInAssimp, CoversEveryVisiblePixelWithLittleMoreAndKeepsTheRectanglesMap) {
    for (const Sprite& sprite : kSprites) {
        SCOPED_TRACE(sprite.name);
        const int w = sprite.width;
        const int h = sprite.height;
        const Bytes rgba = Pixels(sprite);
        const OutlineMesh outline = TraceOutline(rgba.data(), w, h);
        ASSERT_LE(outline.pieces.size(), kMaxOutlinePieces);

        TempDir dir;
        const std::string path = dir.File("sign.x");
        ConversionOptions options;
        options.textureOrigin = kOriginBottom;
        ASSERT_TRUE(WriteAccessoryFile(path.c_str(), dir.File("sign.png").c_str(), w, h, options,
                                       outline.pieces));
        Assimp::Importer importer;
        // Triangulating lets the rasteriser below assume three corners a face. The importer owns
        // the scene, so it has to outlive every use of the mesh.
        const aiScene* scene =
            importer.ReadFile(path, aiProcess_ValidateDataStructure | aiProcess_Triangulate);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        ASSERT_EQ(scene->mNumMeshes, 1u);
        const aiMesh& mesh = *scene->mMeshes[0];
        ASSERT_TRUE(mesh.HasTextureCoords(0));
        if (sprite.alpha == OpaqueAlpha) {
            EXPECT_EQ(mesh.mNumVertices, 4u);
        }
        // Each piece is a quadrilateral, which triangulation splits in two.
        EXPECT_LE(mesh.mNumFaces, 2 * kMaxOutlinePieces);
        std::printf("%s %dx%d: %u triangles, cells of %d pixels\n", sprite.name, w, h,
                    mesh.mNumFaces, outline.cellSize);

        // The rectangle anchored at the bottom centre, 0.0015 units a pixel, texture coordinates
        // half a texel inside its edges; assimp gives v as 1 - v.
        const double hu = 0.5 / w;
        const double hv = 0.5 / h;
        std::vector<double> tx(mesh.mNumVertices);
        std::vector<double> ty(mesh.mNumVertices);
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            // Undoes the half-texel inset to get pixel coordinates back. With w = 20, hu is 0.025,
            // so u = 0.025 gives 0 and u = 0.975 gives 20.
            tx[i] = (mesh.mTextureCoords[0][i].x - hu) / (1 - 2 * hu) * w;
            ty[i] = (1 - mesh.mTextureCoords[0][i].y - hv) / (1 - 2 * hv) * h;
            // The tolerance of 2e-6 units is little more than a thousandth of a pixel.
            EXPECT_NEAR(mesh.mVertices[i].x, -w * 0.00075 + tx[i] * 0.0015, 2e-6) << i;
            EXPECT_NEAR(mesh.mVertices[i].y, h * 0.0015 - ty[i] * 0.0015, 2e-6) << i;
        }

        // Rasterised at texel centres.
        std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            ASSERT_EQ(mesh.mFaces[f].mNumIndices, 3u);
            const unsigned* k = mesh.mFaces[f].mIndices;
            const double minX = std::min({tx[k[0]], tx[k[1]], tx[k[2]]});
            const double maxX = std::max({tx[k[0]], tx[k[1]], tx[k[2]]});
            const double minY = std::min({ty[k[0]], ty[k[1]], ty[k[2]]});
            const double maxY = std::max({ty[k[0]], ty[k[1]], ty[k[2]]});
            // Only the triangle's bounding box is scanned, widened for the truncating casts and
            // clamped so that the indices stay inside the picture.
            for (int y = std::max(0, static_cast<int>(minY) - 1);
                 y < std::min(h, static_cast<int>(maxY) + 1); ++y) {
                for (int x = std::max(0, static_cast<int>(minX) - 1);
                     x < std::min(w, static_cast<int>(maxX) + 1); ++x) {
                    const double px = x + 0.5;
                    const double py = y + 0.5;
                    const double a = Cross(tx[k[0]], ty[k[0]], tx[k[1]], ty[k[1]], px, py);
                    const double b = Cross(tx[k[1]], ty[k[1]], tx[k[2]], ty[k[2]], px, py);
                    const double c = Cross(tx[k[2]], ty[k[2]], tx[k[0]], ty[k[0]], px, py);
                    // Either winding is accepted, as all three signs need only agree. Zero counts
                    // as inside, so a pixel centre on the diagonal shared by two triangles is not
                    // missed; storing 1 rather than adding keeps it from counting twice.
                    if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) {
                        covered[static_cast<size_t>(y) * w + x] = 1;
                    }
                }
            }
        }
        size_t visible = 0;
        size_t coveredCount = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                coveredCount += covered[i];
                if (rgba[i * 4 + 3] == 0) continue;
                ++visible;
                // The pixel and its eight neighbours, the margin bilinear filtering reads.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        // Neighbours beyond the picture's edge have no pixel to cover, so a sprite
                        // visible up to its border can still pass.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        ASSERT_TRUE(covered[static_cast<size_t>(ny) * w + nx])
                            << "uncovered near visible " << x << ", " << y;
                    }
                }
            }
        }
        // Every covered pixel is within the grid's cell size of a visible one (in x and y).
        const int reach = outline.cellSize;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!covered[static_cast<size_t>(y) * w + x]) continue;
                bool near = false;
                // The search stops at the first row that holds a visible pixel, which keeps the
                // scan short for large cells.
                for (int ny = std::max(0, y - reach); ny <= std::min(h - 1, y + reach) && !near;
                     ++ny) {
                    for (int nx = std::max(0, x - reach); nx <= std::min(w - 1, x + reach); ++nx) {
                        near = near || rgba[(static_cast<size_t>(ny) * w + nx) * 4 + 3] != 0;
                    }
                }
                ASSERT_TRUE(near) << "covered far from what shows " << x << ", " << y;
            }
        }
        // The check above limits how far the cover strays, this one its total. For the opaque
        // sprite the ratio of 1.0 allows just its 200 pixels.
        EXPECT_LE(static_cast<double>(coveredCount),
                  sprite.maxCoverRatio * static_cast<double>(visible))
            << coveredCount << " covered, " << visible << " visible";
    }
}
