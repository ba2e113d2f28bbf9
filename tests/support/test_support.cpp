/*
 * Lets tests make files in a folder of their own, look at them as bytes and run commands on them.
 * Paths come in two forms: TempDir::File joins a name byte for byte, while the functions that
 * read, write or look for a file decode their argument as UTF-8 through PathOfUtf8. Failing to
 * make the temporary folder throws; a file that cannot be opened or a command that cannot start
 * shows in the result instead, as empty bytes or an exit code of -1.
 */
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
TempDir::TempDir() {
    // No mkdtemp on Windows: try random names until a new folder is made.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            base / ("vellumar-test-" + std::to_string(random() % 1000000000000ULL));
        std::error_code error;
        // Gives false without an error when the folder already exists, so a folder left by another
        // run is never taken over; the loop just tries the next name.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
TempDir::TempDir() {
    // Must be a writable string: mkdtemp puts the chosen letters over the six X in place, so
    // afterwards it holds the real folder name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vellumar-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    // The error_code form keeps remove_all from throwing out of a destructor. A file still held
    // open on Windows can leave the folder behind without failing the test.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Joined as bytes: a name may hold code page 932 bytes, which a conversion through the
// filesystem library's wide paths would not keep.
std::string TempDir::File(const std::string& name) const {
#ifdef _WIN32
    std::string joined = path_.string() + "\\" + name;
    for (char& c : joined) {
        // The byte 0x2F is never the second half of a code page 932 character, so this swap cannot
        // damage a name.
        if (c == '/') c = '\\';
    }
    return joined;
#else
    return path_.string() + "/" + name;
#endif
}

std::filesystem::path PathOfUtf8(const std::string& path) {
#ifdef _WIN32
    // The char8_t string tells the path class that the bytes are UTF-8; from a plain string it
    // would decode them in the ANSI code page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // Runs even when nothing is left, so "a\r\nb\r\n" gives "a", "b" and "", and an empty text
    // gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(PathOfUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(PathOfUtf8(path), ignored);
}

void AppendLe16(Bytes* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFF));
    bytes->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void AppendLe32(Bytes* bytes, uint32_t value) {
    // The low half goes first: 0x12345678 is appended as 78 56 34 12.
    AppendLe16(bytes, value & 0xFFFF);
    AppendLe16(bytes, value >> 16);
}

Bytes PatternRgba(int width, int height, bool varyAlpha) {
    Bytes pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts keep the low eight bits, so larger pictures wrap around. With width 4 and
            // varyAlpha, the pixel at x 1, y 2 is 14, 29, 50, 246.
            pixels.push_back(static_cast<uint8_t>(x * 7 + y * 3 + 1));
            pixels.push_back(static_cast<uint8_t>(x * 5 + y * 11 + 2));
            pixels.push_back(static_cast<uint8_t>(x * 13 + y * 17 + 3));
            pixels.push_back(static_cast<uint8_t>(varyAlpha ? 255 - (x + y * width) % 256 : 255));
        }
    }
    return pixels;
}

std::string CorpusDir() {
    const std::string dir = VELLUMAR_CORPUS_DIR;
    if (FileExists(dir + "/expected.tsv")) return dir;
    // Marks the test as failed but does not stop it, so the caller has to check for the empty
    // result.
    ADD_FAILURE() << "the picture corpus is missing: no " << dir << "/expected.tsv";
    return std::string();
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
#ifdef _WIN32
    // The command runs under cmd.exe; _pclose gives the program's exit code itself.
    FILE* pipe = _popen((command + " 2>&1").c_str(), "rb");
#else
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
#endif
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t got;
    // Reads to the end of the output before closing, since a command whose pipe is full would wait
    // for a reader.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
#ifdef _WIN32
    result.exitCode = _pclose(pipe);
#else
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, the same as one that was never
    // started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so this closes them, adds an escaped
            // quote and opens them again: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

#ifdef _WIN32
namespace {

DWORD DesiredAccess(HoldAccess access) {
    return access == HoldAccess::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

}  // namespace

// Opens only a file that already exists. On failure the handle is the invalid value, so a test
// should check held() before relying on the lock.
HeldFile::HeldFile(const std::string& ansiPath, unsigned long share, HoldAccess access)
    : handle_(CreateFileA(ansiPath.c_str(), DesiredAccess(access), share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldFile::HeldFile(const std::filesystem::path& path, unsigned long share, HoldAccess access)
    : handle_(CreateFileW(path.c_str(), DesiredAccess(access), share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldFile::~HeldFile() {
    if (held()) CloseHandle(handle_);
}
#endif
