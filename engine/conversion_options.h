// The user's choices for one drop and their codes.
#pragma once

// The picture formats' codes (one row each in the format table) and the format of the converted
// copy, for which any other value acts as kFormatTga. WebP and GIF are read, never written.
enum OutputImageFormat : int {
    kFormatBmp = 1,
    kFormatPng = 2,
    kFormatJpg = 3,
    kFormatTga = 4,
    kFormatDds = 7,
};
enum ReadOnlyImageFormat : int { kFormatWebp = 5, kFormatGif = 6 };

// The point of the picture that becomes the accessory's origin, laid out like a numeric keypad
// seen from behind: 1 top right ... 9 bottom left. Any other value acts as kOriginCenter.
enum TextureOrigin : int {
    kOriginTopRight = 1,
    kOriginTop = 2,
    kOriginTopLeft = 3,
    kOriginRight = 4,
    kOriginCenter = 5,
    kOriginLeft = 6,
    kOriginBottomRight = 7,
    kOriginBottom = 8,
    kOriginBottomLeft = 9,
};

// Darkness of the self-shadow on the accessory (host version 7 only).
enum SelfShadowLevel : int { kShadowStrong = 0, kShadowNormal = 1, kShadowSlight = 2 };

// Which effect file to write.
enum EffectKind : int { kEffectNone = 0, kEffectNormal = 1, kEffectBillboard = 2 };

// How long an animation without end plays in the motion file unless the user says otherwise,
// and the range of lengths the command line and the option file take.
constexpr int kAnimateSecondsDefault = 60;
constexpr int kAnimateSecondsMin = 1;
constexpr int kAnimateSecondsMax = 3600;

// One record per drop, read before the first file and passed unchanged to every file.
// Flags are 0 or 1 and count as set only when they equal 1.
struct ConversionOptions {
    int convertImage = 0;
    int outputFormat = kFormatTga;
    int colorKeyCorner = 0;
    int alphaCutThreshold = 255;  // below 255: alpha at most this becomes 0
    int edgeFill = 0;             // transparent pixels of the copy take their visible neighbours'
                                  // colours (engine/edge_fill.h)
    int makeAccessory = 1;
    int fitOutline = 0;  // the accessory's mesh covers only the visible pixels (outline_mesh.h)
    int makePmx = 0;     // a PMX model of the same plane beside the accessory (pmx_writer.h)
    int textureOrigin = kOriginCenter;
    int mmdVersion = 7;  // 5 means version 5; anything else acts as 7
    int lightingOff = 0;
    int selfShadowLevel = kShadowNormal;
    float castShadowAlpha = 1.0f;  // 1.0 casts a shadow, 0.98 does not
    int effectKind = kEffectNone;
    int effectLightingOff = 0;
    int effectAntiAliasOff = 0;
    // An animated GIF or WebP plays: its copy is the sprite sheet of its frames, its effect
    // shows the frame of the host's time, and its model carries the frames with a motion.
    int animate = 0;
    int animateSeconds =
        kAnimateSecondsDefault;  // how long an animation without end plays in the motion file
    // The texture's shape (image/texture_shape.h): power-of-two sides by padding (1) or by
    // scaling (2), 0 for the picture's own sides; and the largest side a picture is scaled down
    // to first, 0 for none. Either makes a copy, as a format the host cannot read does.
    int powerOfTwo = 0;
    int largestSide = 0;
    int ddsCompress = 0;  // a DDS copy is stored BC1 or BC3 instead of 32-bit BGRA
};

// The alpha-cut threshold the "semi-transparent becomes transparent" choice sets.
constexpr int kAlphaCutSemiTransparent = 254;
// The diffuse alpha that keeps the accessory's shadow off other objects.
constexpr float kCastShadowOffAlpha = 0.98f;
