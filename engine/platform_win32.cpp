// Win32 platform service: CopyFileA for the backup.
#include <windows.h>

#include "engine/platform.h"

bool PlatformCopyFile(const char* from, const char* to) {
    return CopyFileA(from, to, FALSE) != 0;
}
