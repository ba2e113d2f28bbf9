// libpng's error and warning handlers for every PNG read and write here: the library's own
// lines go through the diagnostics, as its default handlers would print them, so that a batch on
// several threads keeps each file's lines together; an error jumps back to the call's recovery
// point.
#pragma once

#include <png.h>

[[noreturn]] void PngLibraryError(png_structp png, png_const_charp message);
void PngLibraryWarning(png_structp png, png_const_charp message);
