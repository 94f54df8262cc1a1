// The setup's folder checks. A folder's identity is its volume's serial number with its file
// index, as GetFileInformationByHandle gives them: the same for every name the folder can be
// reached by.
#include "app/windows/installer/InstallFolder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TIdentity {
    DWORD volume, high, low;
    bool operator==(const TIdentity&) const = default;
};

class THandle {
public:
    explicit THandle(const std::wstring& path)
        : handle_(::CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~THandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

std::wstring WithoutLongPrefix(std::wstring path) {
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    if (path.starts_with(L"\\\\?\\UNC\\") || path.starts_with(L"\\\\.\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"\\??\\"))
        return path.substr(4);
    return path;
}

// The file a folder probe writes, for PrepareFolder.
constexpr wchar_t kProbeName[] = L"~lintuvo-setup.tmp";

// Each component cut at its first ':', a stream's name and type ("going32::$INDEX_ALLOCATION",
// "going32:x"), which name the component's own file on NTFS. The drive's colon stays.
std::wstring WithoutStreams(const std::wstring& path) {
    std::wstring out;
    bool inStream = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c == L'\\')
            inStream = false;
        else if (c == L':' && !(i == 1 && path.size() >= 2))
            inStream = true;
        if (!inStream)
            out += c;
    }
    return out;
}

bool IsRoot(const std::wstring& path) {
    return (path.size() == 3 && path[1] == L':') ||
           (path.starts_with(L"\\\\") && path.find(L'\\', path.find(L'\\', 2) + 1) == path.npos);
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' && !IsRoot(path))
        path.pop_back();
    return path;
}

// The absolute path with "." and ".." taken out, as the system reads the text.
std::optional<std::wstring> FullPath(const wchar_t* path) {
    if (!path || !*path)
        return std::nullopt;
    std::wstring plain = WithoutStreams(WithoutLongPrefix(path));
    DWORD size = ::GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::nullopt;
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(plain.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size())
        return std::nullopt;
    full.resize(size);
    return WithoutTrailingSeparators(full);
}

std::wstring Parent(const std::wstring& path) {
    if (IsRoot(path))
        return {};
    auto cut = path.find_last_of(L'\\');
    if (cut == path.npos)
        return {};
    std::wstring parent = path.substr(0, cut);
    return parent.size() == 2 && parent[1] == L':' ? parent + L'\\' : parent;
}

std::optional<TIdentity> IdentityOf(const THandle& file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info))
        return std::nullopt;
    return TIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<std::wstring> FinalPath(const THandle& file) {
    wchar_t buffer[32768];
    DWORD size = ::GetFinalPathNameByHandleW(file.Get(), buffer, 32768,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0 || size >= 32768)
        return std::nullopt;
    return WithoutTrailingSeparators(WithoutLongPrefix(std::wstring(buffer, size)));
}

std::wstring Joined(const std::wstring& folder, std::wstring rest) {
    while (!rest.empty() && rest.front() == L'\\')
        rest.erase(0, 1);
    if (rest.empty())
        return folder;
    return folder + (folder.back() == L'\\' ? L"" : L"\\") + rest;
}

void AddIdentities(std::wstring from, std::vector<TIdentity>& identities) {
    for (; !from.empty(); from = Parent(from)) {
        THandle file(from);
        if (file.Open())
            if (auto identity = IdentityOf(file))
                identities.push_back(*identity);
    }
}

struct TResolved {
    std::wstring path;               // the existing part's final path, then the rest as text
    std::vector<TIdentity> existing; // of the existing part and of each folder above it
};

std::optional<TResolved> Resolve(const wchar_t* path) {
    auto full = FullPath(path);
    if (!full)
        return std::nullopt;
    std::wstring at = *full;
    while (!at.empty() && !THandle(at).Open())
        at = Parent(at);
    if (at.empty())
        return TResolved{*full, {}};
    std::wstring final = FinalPath(THandle(at)).value_or(at);
    TResolved resolved{Joined(final, full->substr(at.size())), {}};
    AddIdentities(at, resolved.existing);
    AddIdentities(final, resolved.existing);
    return resolved;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

int WINAPI AbsoluteFolder(const wchar_t* folder, const wchar_t* base, const wchar_t* longestName,
                          wchar_t* absolute, int size) {
    if (!folder || !*folder || !base || !absolute || size <= 0)
        return ERROR_BAD_PATHNAME;
    std::wstring path = WithoutLongPrefix(folder);
    const bool drive = path.size() >= 2 && path[1] == L':';
    if (path.find(L':', drive ? 2 : 0) != path.npos)
        return ERROR_BAD_PATHNAME; // a stream, or no name at all
    if (drive && (path.size() == 2 || path[2] != L'\\'))
        return ERROR_BAD_PATHNAME; // relative to the drive's current folder
    if (!drive && !path.starts_with(L"\\\\")) {
        std::wstring from = WithoutLongPrefix(base);
        if (!(from.size() >= 3 && from[1] == L':' && from[2] == L'\\') &&
            !from.starts_with(L"\\\\"))
            return ERROR_BAD_PATHNAME;
        if (path.starts_with(L'\\')) {
            // Rooted: on the drive, or share, of the folder the setup started in.
            std::wstring root = from.substr(0, 2);
            if (from.starts_with(L"\\\\")) {
                const auto share = from.find(L'\\', from.find(L'\\', 2) + 1);
                root = from.substr(0, share);
            }
            path = root + path;
        } else {
            path = Joined(from, path);
        }
    }
    auto full = FullPath(path.c_str());
    if (!full)
        return ERROR_BAD_PATHNAME;
    // CreateDirectory takes at most MAX_PATH - 12 characters; every file goes below the folder.
    const std::size_t inside = std::max(longestName ? std::wstring_view(longestName).size() : 0,
                                        std::wstring_view(kProbeName).size());
    if (full->size() > MAX_PATH - 12 || full->size() + 1 + inside >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    if (full->size() >= static_cast<std::size_t>(size))
        return ERROR_INSUFFICIENT_BUFFER;
    lstrcpynW(absolute, full->c_str(), size);
    return 0;
}

int WINAPI IsInsideFolder(const wchar_t* target, const wchar_t* folder) {
    auto inside = Resolve(target);
    auto outside = Resolve(folder);
    if (!inside || !outside)
        return 1; // a path that cannot be read is not trusted to lie elsewhere
    const std::wstring& t = inside->path;
    std::wstring f = outside->path;
    if (SameText(t, f))
        return 1;
    if (f.back() != L'\\')
        f += L'\\';
    if (t.size() > f.size() && SameText(t.substr(0, f.size()), f))
        return 1;
    THandle folderItself(*FullPath(folder));
    if (folderItself.Open())
        if (auto identity = IdentityOf(folderItself))
            for (const TIdentity& above : inside->existing)
                if (above == *identity)
                    return 1;
    return 0;
}

int WINAPI PrepareFolder(const wchar_t* folder, wchar_t* existing, int size) {
    auto full = FullPath(folder);
    if (!full)
        return ERROR_BAD_PATHNAME;
    std::vector<std::wstring> missing;
    std::wstring at = *full;
    while (!at.empty() && ::GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES) {
        missing.push_back(at);
        at = Parent(at);
    }
    if (existing && size > 0)
        lstrcpynW(existing, at.c_str(), size);
    auto undo = [&](std::size_t created) {
        for (std::size_t i = missing.size() - created; i < missing.size(); ++i)
            ::RemoveDirectoryW(missing[i].c_str());
    };
    std::size_t created = 0;
    for (auto level = missing.rbegin(); level != missing.rend(); ++level, ++created) {
        if (!::CreateDirectoryW(level->c_str(), nullptr)) {
            DWORD error = ::GetLastError();
            undo(created);
            return error ? static_cast<int>(error) : ERROR_CANNOT_MAKE;
        }
    }
    std::wstring probe = *full + (full->back() == L'\\' ? L"" : L"\\") + kProbeName;
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        undo(created);
        return error ? static_cast<int>(error) : ERROR_ACCESS_DENIED;
    }
    DWORD written = 0;
    BOOL wrote = ::WriteFile(file, "L", 1, &written, nullptr);
    DWORD error = wrote ? 0 : ::GetLastError();
    ::CloseHandle(file);
    if (!wrote) {
        undo(created);
        return error ? static_cast<int>(error) : ERROR_WRITE_FAULT;
    }
    return 0;
}

void WINAPI RemoveCreatedFolders(const wchar_t* folder, const wchar_t* existing) {
    auto full = FullPath(folder);
    auto stop = FullPath(existing);
    if (!full || !stop)
        return;
    for (std::wstring at = *full; !at.empty() && !SameText(at, *stop); at = Parent(at))
        if (!::RemoveDirectoryW(at.c_str()) &&
            ::GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES)
            return; // not empty: it and what holds it stay
}

int WINAPI HoldsFiles(const wchar_t* folder) {
    auto full = FullPath(folder);
    if (!full)
        return 1;
    const DWORD attributes = ::GetFileAttributesW(full->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND
                   ? 0
                   : 1;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(Joined(*full, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    int holds = 0;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            holds = 1;
    } while (!holds && ::FindNextFileW(search, &found));
    ::FindClose(search);
    return holds;
}
