// The front ends' texts: the string table's entries by id.
#pragma once

#include <string>

// The text of string-table entry `id`, in the platform's narrow encoding (the ANSI code page on
// Windows, from the program's resources; UTF-8 elsewhere); empty when there is none.
std::string LoadText(int id);
