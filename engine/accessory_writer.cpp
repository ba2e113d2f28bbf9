#include "engine/accessory_writer.h"

void WriteAccessoryFile(const char*, const char*, int, int, const ConversionOptions&) {}
