// The MME effect file beside the picture: the normal effect with its two switches, or the
// billboard effect.
#pragma once

// Writes `basePath` + "fx" for effect kind 1 (normal) or 2 (billboard); writes nothing for any
// other kind. A switch is on only when it equals 1. Write errors are not reported.
void WriteEffectFile(const char* basePath, int effectKind, int effectLightingOff,
                     int effectAntiAliasOff);
