#include "engine/effect_writer.h"

void WriteEffectFile(const char*, int, int, int) {}
