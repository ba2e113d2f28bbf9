// Helpers shared by the tests: a temporary folder, file bytes, small pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder, as a string.
    std::string File(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// The file-system path of a UTF-8 path, the form the engine takes on every platform (on POSIX
// the bytes as they are). The helpers below take UTF-8 paths.
std::filesystem::path PathOfUtf8(const std::string& path);

Bytes ReadFileBytes(const std::string& path);
std::string AsString(const Bytes& bytes);
// The lines of a CR LF text, without their line ends; the text after the last CR LF is the last.
std::vector<std::string> CrLfLines(const std::string& text);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

// Little-endian helpers for building headers byte by byte.
void AppendLe16(Bytes* bytes, uint32_t value);
void AppendLe32(Bytes* bytes, uint32_t value);

// An RGBA picture with a fixed, varied pattern (every pixel different where the size allows).
Bytes PatternRgba(int width, int height, bool varyAlpha);

// The folder of the public picture corpus kept in the tree (tests/corpus). When it is not there
// the calling test fails, and the result is empty.
std::string CorpusDir();

// Runs a shell command, capturing standard output and standard error together.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);

// Quotes a string for a POSIX shell.
std::string ShellQuote(const std::string& text);

#ifdef _WIN32
// Holds a file open the way another program would (the host application holds its textures),
// sharing only what `share` allows (FILE_SHARE_* flags), until destroyed. The host reads; an
// editor holds its file for writing too, which also keeps other readers out unless they share
// writing.
enum class HoldAccess { kRead, kReadWrite };
class HeldFile {
  public:
    // A path in the ANSI code page, as the window's tests give it.
    explicit HeldFile(const std::string& ansiPath, unsigned long share = 0,
                      HoldAccess access = HoldAccess::kReadWrite);
    // A wide path, as PathOfUtf8 gives it.
    HeldFile(const std::filesystem::path& path, unsigned long share,
             HoldAccess access = HoldAccess::kReadWrite);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != invalid(); }

  private:
    static void* invalid() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }
    void* handle_;
};
#endif
