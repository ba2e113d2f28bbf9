/*
 * Turns one named switch, ticked or not, into a change of a ConversionOptions record. A constant
 * table pairs each key with a small setter, and ApplyOptionSwitch looks the key up and runs that
 * setter on the caller's record. The setters keep no state of their own: some read what earlier
 * ones left in the record, so the order of calls matters. A switch that turns a group on has to be
 * applied before the radios that refine it, and the strong self-shadow before the other two
 * levels.
 */
#include "engine/option_table.h"

namespace {

// The field is a template argument, so each instance is an ordinary function whose address fits
// OptionSwitch::apply and can stand in a constexpr table.
template <int ConversionOptions::*field>
void SetFlag(ConversionOptions* options, bool chosen) {
    // Both states are written, so an unticked box clears a 1 left in the record by an earlier call
    // or by its initial values.
    options->*field = chosen ? 1 : 0;
}

// For a radio whose group needs no fallback from it: unselected, it leaves the field alone, so it
// cannot undo the choice of another button applied before it. With no button of such a group
// selected, the record keeps the value it came with.
template <int ConversionOptions::*field, int value>
void Select(ConversionOptions* options, bool chosen) {
    if (chosen) options->*field = value;
}

// A check box that turns a value on with the radios under it: ticked, it keeps a value a radio
// chose or takes `initial`; a radio chooses only while the box is ticked.
template <int ConversionOptions::*field, int initial>
void SetOnWith(ConversionOptions* options, bool chosen) {
    // Zero is the off state that SelectWhenOn tests, so once the box is unticked the radios
    // applied after it change nothing.
    if (!chosen) {
        options->*field = 0;
    } else if (options->*field == 0) {
        // Reached only from the off state. With largestSide at 0, ticking LargestSide gives 2048
        // and a selected LargestSide4096 then makes it 4096; ticking the box again keeps 4096.
        options->*field = initial;
    }
}

// Has to run after SetOnWith on the same field. Applied first, while the field is still 0, the
// radio's choice is dropped and the box then puts its initial value there.
template <int ConversionOptions::*field, int value>
void SelectWhenOn(ConversionOptions* options, bool chosen) {
    if (chosen && options->*field != 0) options->*field = value;
}

void SetClearSemi(ConversionOptions* options, bool chosen) {
    // Unticked, the threshold is set back to 255 whatever it was before.
    options->alphaCutThreshold = chosen ? kAlphaCutSemiTransparent : 255;
}

// The first button of the version, self-shadow and cast-shadow groups, and the normal display,
// also set what their group means when none of its buttons is selected: version 5, a strong
// self-shadow, no cast shadow, the billboard.
void SetVersion7(ConversionOptions* options, bool chosen) {
    // Selecting MMD5 writes the same 5 as leaving this one unselected, so the two buttons give the
    // same result in either order as long as just one is selected.
    options->mmdVersion = chosen ? 7 : 5;
}

// The state is ignored because strong is also the group's fallback. It overwrites the level each
// time, so it must come before SelfShadowNormal and SelfShadowSlight: applied after a selected
// one, it would put strong back.
void SetStrongSelfShadow(ConversionOptions* options, bool) {
    options->selfShadowLevel = kShadowStrong;
}

void SetCastShadow(ConversionOptions* options, bool chosen) {
    options->castShadowAlpha = chosen ? 1.0f : kCastShadowOffAlpha;
}

// Unselected, it must not touch the alpha, or it would depend on running before SetCastShadow to
// leave a 1.0 in place.
void SelectNoCastShadow(ConversionOptions* options, bool chosen) {
    if (chosen) options->castShadowAlpha = kCastShadowOffAlpha;
}

// The effect check box asks for an effect, the display radios say which: the box comes first,
// so a display only refines an effect already asked for.
void SetEffect(ConversionOptions* options, bool chosen) {
    if (!chosen) {
        options->effectKind = kEffectNone;
    } else if (options->effectKind == kEffectNone) {
        // Only a record without an effect gets the normal display here; one that already holds the
        // billboard keeps it when the box is applied again.
        options->effectKind = kEffectNormal;
    }
}

void SetNormalDisplay(ConversionOptions* options, bool chosen) {
    // Without this test an unselected normal display would write the billboard, and so turn on an
    // effect whose box is unticked.
    if (options->effectKind != kEffectNone) {
        options->effectKind = chosen ? kEffectNormal : kEffectBillboard;
    }
}

void SelectBillboard(ConversionOptions* options, bool chosen) {
    // The same guard as in SetNormalDisplay: a billboard radio left selected under an unticked box
    // has no effect.
    if (chosen && options->effectKind != kEffectNone) options->effectKind = kEffectBillboard;
}

using O = ConversionOptions;

// clang-format off
constexpr OptionSwitch kSwitches[] = {
    {.key = "Convert", .apply = SetFlag<&O::convertImage>},
    {.key = "FormatTGA", .flag = "--convert", .values = "tga",
     .alsoChooses = "Convert", .apply = Select<&O::outputFormat, kFormatTga>},
    {.key = "FormatBMP", .flag = "--convert", .values = "bmp", .alsoChooses = "Convert",
     .apply = Select<&O::outputFormat, kFormatBmp>},
    {.key = "FormatPNG", .flag = "--convert", .values = "png", .alsoChooses = "Convert",
     .apply = Select<&O::outputFormat, kFormatPng>},
    {.key = "FormatJPG", .flag = "--convert", .values = "jpg", .alsoChooses = "Convert",
     .apply = Select<&O::outputFormat, kFormatJpg>},
    {.key = "FormatDDS", .flag = "--convert", .values = "dds", .alsoChooses = "Convert",
     .apply = Select<&O::outputFormat, kFormatDds>, .missingKey = MissingKey::kKeepsState},
    {.key = "ColorKey", .flag = "--color-key",
     .apply = SetFlag<&O::colorKeyCorner>},
    {.key = "ClearSemiTransparent", .flag = "--clear-semi", .apply = SetClearSemi},
    {.key = "EdgeFill", .flag = "--edge-fill",
     .apply = SetFlag<&O::edgeFill>, .missingKey = MissingKey::kKeepsState},
    {.key = "DdsCompress", .flag = "--dds-compress",
     .apply = SetFlag<&O::ddsCompress>, .missingKey = MissingKey::kKeepsState},
    {.key = "PowerOfTwo", .apply = SetOnWith<&O::powerOfTwo, 1>,
     .missingKey = MissingKey::kKeepsState},
    {.key = "PowerOfTwoPad", .flag = "--pow2", .values = "pad", .alsoChooses = "PowerOfTwo",
     .apply = SelectWhenOn<&O::powerOfTwo, 1>, .missingKey = MissingKey::kKeepsState},
    {.key = "PowerOfTwoScale", .flag = "--pow2", .values = "scale", .alsoChooses = "PowerOfTwo",
     .apply = SelectWhenOn<&O::powerOfTwo, 2>, .missingKey = MissingKey::kKeepsState},
    {.key = "LargestSide", .apply = SetOnWith<&O::largestSide, 2048>,
     .missingKey = MissingKey::kKeepsState},
    {.key = "LargestSide2048", .flag = "--max-side", .values = "2048",
     .alsoChooses = "LargestSide", .apply = SelectWhenOn<&O::largestSide, 2048>,
     .missingKey = MissingKey::kKeepsState},
    {.key = "LargestSide4096", .flag = "--max-side", .values = "4096",
     .alsoChooses = "LargestSide", .apply = SelectWhenOn<&O::largestSide, 4096>,
     .missingKey = MissingKey::kKeepsState},
    {.key = "LargestSide8192", .flag = "--max-side", .values = "8192",
     .alsoChooses = "LargestSide", .apply = SelectWhenOn<&O::largestSide, 8192>,
     .missingKey = MissingKey::kKeepsState},
    {.key = "Accessory", .flag = "--no-accessory", .flagChooses = false,
     .apply = SetFlag<&O::makeAccessory>},
    {.key = "FitOutline", .flag = "--fit-outline",
     .apply = SetFlag<&O::fitOutline>, .missingKey = MissingKey::kKeepsState},
    {.key = "Pmx", .flag = "--pmx",
     .apply = SetFlag<&O::makePmx>, .missingKey = MissingKey::kKeepsState},
    {.key = "Origin1", .flag = "--origin", .values = "1 top-right",
     .valueName = "ORIGIN",
     .expected = "1 to 9, top-right, top, top-left, right, center, left, bottom-right, "
                 "bottom or bottom-left",
     .apply = Select<&O::textureOrigin, kOriginTopRight>},
    {.key = "Origin2", .flag = "--origin", .values = "2 top",
     .apply = Select<&O::textureOrigin, kOriginTop>},
    {.key = "Origin3", .flag = "--origin", .values = "3 top-left",
     .apply = Select<&O::textureOrigin, kOriginTopLeft>},
    {.key = "Origin4", .flag = "--origin", .values = "4 right",
     .apply = Select<&O::textureOrigin, kOriginRight>},
    {.key = "Origin5", .flag = "--origin", .values = "5 center",
     .apply = Select<&O::textureOrigin, kOriginCenter>},
    {.key = "Origin6", .flag = "--origin", .values = "6 left",
     .apply = Select<&O::textureOrigin, kOriginLeft>},
    {.key = "Origin7", .flag = "--origin", .values = "7 bottom-right",
     .apply = Select<&O::textureOrigin, kOriginBottomRight>},
    {.key = "Origin8", .flag = "--origin", .values = "8 bottom",
     .apply = Select<&O::textureOrigin, kOriginBottom>},
    {.key = "Origin9", .flag = "--origin", .values = "9 bottom-left",
     .apply = Select<&O::textureOrigin, kOriginBottomLeft>},
    {.key = "MMD7", .flag = "--mmd", .values = "7",
     .apply = SetVersion7},
    {.key = "MMD5", .flag = "--mmd", .values = "5", .apply = Select<&O::mmdVersion, 5>},
    {.key = "AccessoryLightingOff", .flag = "--lighting-off",
     .apply = SetFlag<&O::lightingOff>},
    {.key = "SelfShadowStrong", .flag = "--self-shadow", .values = "strong",
     .apply = SetStrongSelfShadow},
    {.key = "SelfShadowNormal", .flag = "--self-shadow", .values = "normal",
     .apply = Select<&O::selfShadowLevel, kShadowNormal>},
    {.key = "SelfShadowSlight", .flag = "--self-shadow", .values = "slight",
     .apply = Select<&O::selfShadowLevel, kShadowSlight>},
    {.key = "CastShadowOn", .apply = SetCastShadow},
    {.key = "CastShadowOff", .flag = "--no-cast-shadow", .apply = SelectNoCastShadow},
    {.key = "Effect", .apply = SetEffect},
    {.key = "EffectNormal", .flag = "--effect", .values = "normal",
     .alsoChooses = "Effect", .apply = SetNormalDisplay},
    {.key = "EffectBillboard", .flag = "--effect", .values = "billboard", .alsoChooses = "Effect",
     .apply = SelectBillboard},
    {.key = "EffectLightingOff", .flag = "--fx-lighting-off",
     .apply = SetFlag<&O::effectLightingOff>},
    {.key = "EffectAntiAliasOff", .flag = "--fx-antialias-off", .apply = SetFlag<&O::effectAntiAliasOff>},
    {.key = "Animate", .flag = "--animate",
     .apply = SetFlag<&O::animate>, .missingKey = MissingKey::kKeepsState},
};
// clang-format on

}  // namespace

// The span views the constant table itself, so it and the rows' addresses stay valid for the whole
// run.
std::span<const OptionSwitch> OptionSwitches() {
    return kSwitches;
}

const OptionSwitch* FindOptionSwitch(std::string_view key) {
    for (const OptionSwitch& row : kSwitches) {
        // Compares the characters of the whole key, case included: "Origin" or "origin1" does not
        // find "Origin1".
        if (key == row.key) return &row;
    }
    return nullptr;
}

// An unknown key leaves the options untouched, so a caller can go on with the same record after a
// false.
bool ApplyOptionSwitch(std::string_view key, bool chosen, ConversionOptions* options) {
    const OptionSwitch* row = FindOptionSwitch(key);
    if (row == nullptr) return false;
    // Called without a null test: each row of the table names a setter, and a new row must too,
    // since the field defaults to null.
    row->apply(options, chosen);
    return true;
}

bool ParseWholeNumber(std::string_view text, int least, int most, int* number) {
    // Nine digits at most keep the sum below within int: 999999999 is less than 2147483647.
    // Refusing a leading zero also refuses "0" itself.
    if (text.empty() || text.size() > 9 || text[0] == '0') return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // "4096" builds up as 4, 40, 409, 4096.
        value = value * 10 + (c - '0');
    }
    // The range is tested before the result is stored, so on each failure the caller's number
    // keeps its old value.
    if (value < least || value > most) return false;
    *number = value;
    return true;
}
