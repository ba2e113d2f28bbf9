// The MME effect file beside the picture: the normal effect with its two switches, or the
// billboard effect.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The effect's text with LF line ends (the file has CR LF) for effect kind 1 (normal) or 2
// (billboard); empty for any other kind. A switch is on only when it equals 1.
std::string EffectText(int effectKind, int effectLightingOff, int effectAntiAliasOff);

// Writes the effect of EffectText to `effectPath`, replacing the file. False when a write or the
// close fails (errno tells why).
bool WriteEffectFileAt(const char* effectPath, int effectKind, int effectLightingOff,
                       int effectAntiAliasOff);

// The same effect written to the open `stream` (flushed, left open).
bool WriteEffectStream(FILE* stream, int effectKind, int effectLightingOff, int effectAntiAliasOff);

// The effect of an animation: EffectText of `effectKind` (the normal display when no kind is
// chosen) with `animationPiece` (AnimationEffectPiece) before the vertex shader's output record,
// every vertex shader giving the pixel shader the texture coordinates of the frame shown.
std::string AnimatedEffectText(int effectKind, int effectLightingOff, int effectAntiAliasOff,
                               std::string_view animationPiece);

// True when `contents` (the bytes of an existing file) are an effect this writer writes, for any
// kind and switches, animated or not (an animated one is made again from the piece's values read
// back and compared whole): only such a file is replaced without a backup. One the user has
// edited in any way is theirs.
bool IsOwnEffectText(std::string_view contents);
