// Output of the generated text files: the same bytes on every platform.
#pragma once

#include <cstdio>
#include <string_view>

// Writes `text` to `file`, which must be open in binary mode, with every "\n" written as CR LF.
// Write errors are not reported.
void WriteCrLfText(FILE* file, std::string_view text);
