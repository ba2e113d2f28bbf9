// iconv for the Windows test programs, on the system's own converters (MinGW has no iconv).
// It knows UTF-8 and code page 932 by their usual names and converts a whole input in one call,
// which is how the tests use it.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <string>

// Converts text between UTF-8 and code page 932 by going through UTF-16. Opening turns the two
// encoding names into code page numbers kept in a heap object, which each conversion reads and
// closing deletes. A conversion measures and checks everything before it writes, so on failure the
// caller's pointers and counts stay as they were.
struct VellumarIconv {
    UINT to;
    UINT from;
};
using iconv_t = VellumarIconv*;

inline UINT VellumarIconvCodePage(const char* name) {
    for (const char* utf8 : {"UTF-8", "UTF8"}) {
        if (_stricmp(name, utf8) == 0) return CP_UTF8;
    }
    for (const char* cp932 : {"CP932", "SHIFT_JIS", "SJIS", "WINDOWS-31J", "MS932"}) {
        if (_stricmp(name, cp932) == 0) return 932;
    }
    // Zero marks an unknown name; it must not reach the converters, where it would mean the
    // system's ANSI code page.
    return 0;
}

inline iconv_t iconv_open(const char* to, const char* from) {
    const UINT toPage = VellumarIconvCodePage(to);
    const UINT fromPage = VellumarIconvCodePage(from);
    if (toPage == 0 || fromPage == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return new VellumarIconv{toPage, fromPage};
}

inline int iconv_close(iconv_t converter) {
    delete converter;
    return 0;
}

inline size_t iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    constexpr size_t kFailed = static_cast<size_t>(-1);
    // Empty input succeeds here because MultiByteToWideChar fails on a zero length, which would be
    // reported as EILSEQ.
    if (in == nullptr || *in == nullptr || *inLeft == 0) return 0;
    const int inLength = static_cast<int>(*inLeft);
    const int wideLength =
        MultiByteToWideChar(converter->from, MB_ERR_INVALID_CHARS, *in, inLength, nullptr, 0);
    if (wideLength == 0) {
        errno = EILSEQ;
        return kFailed;
    }
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(converter->from, MB_ERR_INVALID_CHARS, *in, inLength, wide.data(),
                        wideLength);
    BOOL usedDefault = FALSE;
    // WideCharToMultiByte fails for UTF-8 if given a used-default pointer, so only code page 932
    // gets one.
    BOOL* usedDefaultOut = converter->to == CP_UTF8 ? nullptr : &usedDefault;
    const int outLength = WideCharToMultiByte(converter->to, 0, wide.data(), wideLength, nullptr, 0,
                                              nullptr, usedDefaultOut);
    if (outLength == 0 || usedDefault) {
        errno = EILSEQ;
        return kFailed;
    }
    // For example, "表" is three bytes in UTF-8, one UTF-16 unit and two bytes in 932, so one byte
    // of room gives E2BIG.
    if (static_cast<size_t>(outLength) > *outLeft) {
        errno = E2BIG;
        return kFailed;
    }
    WideCharToMultiByte(converter->to, 0, wide.data(), wideLength, *out, outLength, nullptr,
                        nullptr);
    *in += *inLeft;
    *inLeft = 0;
    *out += outLength;
    *outLeft -= static_cast<size_t>(outLength);
    return 0;
}
