// The record's lines are "<SHA-256 in hex> <size> <absolute path>" in UTF-8, ending in CRLF, so
// that a person opening it in Notepad can read it too.
#include "app/windows/installer/InstallRecord.h"

#include <bcrypt.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TFileState {
    std::uint64_t size = 0;
    std::string sha256; // lower-case hex
    bool operator==(const TFileState&) const = default;
};

struct TRecorded {
    std::wstring path;
    TFileState state;
};

class TFile {
public:
    TFile(const wchar_t* path, DWORD access, DWORD disposition)
        : handle_(::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~TFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The file's size and SHA-256, through Windows' own cryptography; none for a file that is not a
// plain, readable one.
std::optional<TFileState> StateOf(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    TFile file(path, GENERIC_READ, OPEN_EXISTING);
    if (!file.Open())
        return std::nullopt;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM,
                                                      nullptr, 0)))
        return std::nullopt;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::optional<TFileState> state;
    if (BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        std::vector<unsigned char> buffer(1 << 16);
        TFileState read;
        bool ok = true;
        for (DWORD got = 0;; read.size += got) {
            if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                            nullptr)) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (!BCRYPT_SUCCESS(::BCryptHashData(hash, buffer.data(), got, 0))) {
                ok = false;
                break;
            }
        }
        unsigned char digest[32];
        if (ok && BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest, sizeof digest, 0))) {
            read.sha256 = Hex(digest, sizeof digest);
            state = read;
        }
        ::BCryptDestroyHash(hash);
    }
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    return state;
}

std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

std::wstring FromUtf8(const std::string& bytes) {
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size > 0 ? size : 0, L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

// The record's lines; a line that is not one the setup writes is passed over, as naming nothing.
std::vector<TRecorded> Read(const wchar_t* record) {
    std::vector<TRecorded> lines;
    TFile file(record, GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!file.Open() || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > (1 << 20))
        return lines;
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr) ||
        got != text.size())
        return lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            break; // a line cut short was never finished
        std::string line = text.substr(start, end - start);
        start = end + 2;
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (first != 64 || second == std::string::npos || second == first + 1)
            continue;
        TRecorded entry;
        entry.state.sha256 = line.substr(0, 64);
        if (entry.state.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        bool digits = true;
        for (char c : line.substr(first + 1, second - first - 1)) {
            digits = digits && c >= '0' && c <= '9';
            entry.state.size = entry.state.size * 10 + static_cast<std::uint64_t>(c - '0');
        }
        entry.path = FromUtf8(line.substr(second + 1));
        if (digits && !entry.path.empty())
            lines.push_back(entry);
    }
    return lines;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

int WINAPI RecordFile(const wchar_t* record, const wchar_t* path) {
    if (!record || !path || !*path)
        return ERROR_INVALID_PARAMETER;
    auto state = StateOf(path);
    if (!state)
        return ::GetLastError() ? static_cast<int>(::GetLastError()) : ERROR_READ_FAULT;
    TFile file(record, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!file.Open())
        return static_cast<int>(::GetLastError());
    const std::string line =
        state->sha256 + " " + std::to_string(state->size) + " " + Utf8(path) + "\r\n";
    DWORD written = 0;
    if (!::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size())
        return ::GetLastError() ? static_cast<int>(::GetLastError()) : ERROR_WRITE_FAULT;
    return 0;
}

int WINAPI IsAsRecorded(const wchar_t* record, const wchar_t* path) {
    if (!record || !path)
        return 0;
    auto state = StateOf(path);
    if (!state)
        return 0;
    for (const TRecorded& entry : Read(record))
        if (SamePath(entry.path, path) && entry.state == *state)
            return 1;
    return 0;
}

int WINAPI RecordedSize(const wchar_t* record) {
    if (!record)
        return 0;
    std::uint64_t bytes = 0;
    for (const TRecorded& entry : Read(record))
        if (auto state = StateOf(entry.path.c_str()))
            bytes += state->size;
    if (auto own = StateOf(record))
        bytes += own->size;
    return static_cast<int>((bytes + 1023) / 1024);
}
