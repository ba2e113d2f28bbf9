// The stored effect texts: code page 932 bytes with LF line ends, made at build time from the
// UTF-8 sources engine/effects/normal.fx and engine/effects/billboard.fx.
#pragma once

#include <string_view>

// The normal effect's five fixed pieces, in file order; the switch lines go between them.
extern const std::string_view kNormalEffectPieces[5];

// The billboard effect, whole.
extern const std::string_view kBillboardEffectPieces[1];
