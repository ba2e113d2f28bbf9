// The one service the engine needs from the platform: copying a file. The POSIX build uses the
// filesystem library, the Windows build CopyFileA.
#pragma once

// Copies `from` over `to`, replacing an existing `to`. True on success.
bool PlatformCopyFile(const char* from, const char* to);
