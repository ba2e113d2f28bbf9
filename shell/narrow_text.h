// Between the engine, which speaks UTF-8, and the window's narrow (system code page) API.
#pragma once

#include <string>

// UTF-8 text as the window's narrow calls show it: the system code page's bytes, a character
// without a form there shown as "?".
std::string NarrowText(const std::string& utf8);

// The UTF-8 form of a wide-API text (a dropped path, an argument); empty for an unpaired
// surrogate.
std::string Utf8Text(const wchar_t* wide);
