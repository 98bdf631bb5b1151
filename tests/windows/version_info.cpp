// SPDX-License-Identifier: MIT
// Prints what Windows reads from a program's resources, for the ZIP's check:
// the version information as Explorer shows it (one "Name=value" line per
// string, and the fixed version as "FixedVersion=a.b.c.d"), then the
// application manifest after a line "Manifest:".
//   version_info PROGRAM
// Exits 1, saying why, where the program has neither.

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/windows/wide_text.hpp"

namespace {

// Each name serves twice, as the last part of the query and as the key printed before "=", and the
// lines come out in this order.
constexpr const wchar_t* kStringNames[] = {
    L"CompanyName",    L"FileDescription",  L"FileVersion", L"InternalName",
    L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion",
};

bool PrintVersionInfo(const std::wstring& program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    // The API reports failure as a size of zero, so a program without version information ends
    // here.
    if (size == 0)
        return false;
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.data()))
        return false;

    struct Translation {
        WORD language;
        WORD code_page;
    };
    // VerQueryValueW points this, and the value pointers below, into info: they are valid only
    // while that buffer lives and are not freed.
    Translation* translations = nullptr;
    UINT length = 0;
    // The length is in bytes here; anything shorter than one entry would make translations[0] read
    // past the value.
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation)) {
        return false;
    }
    // Only the first translation is used. Language 0x0409 with code page 0x04b0 gives
    // "\StringFileInfo\040904b0\", 25 characters, well within the 64.
    wchar_t block[64];
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language,
                  translations[0].code_page);
    for (const wchar_t* name : kStringNames) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        const std::wstring query = std::wstring(block) + name;
        // A string that the program lacks is skipped and does not make the function fail.
        if (VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) &&
            chars > 0) {
            std::printf("%s=%s\n", platform::Narrow(name).c_str(), platform::Narrow(value).c_str());
        }
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        // Each DWORD packs two 16-bit parts, the high one first: dwFileVersionMS of 0x00020001
        // prints as "2.1".
        std::printf("FixedVersion=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                    unsigned{LOWORD(fixed->dwFileVersionMS)},
                    unsigned{HIWORD(fixed->dwFileVersionLS)},
                    unsigned{LOWORD(fixed->dwFileVersionLS)});
    }
    return true;
}

bool PrintManifest(const std::wstring& program) {
    // Mapped as data, the program is not run and its imports are not resolved; only its resources
    // can be read.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return false;
    bool found = false;
    if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const DWORD size = SizeofResource(module, resource);
        if (HGLOBAL loaded = LoadResource(module, resource)) {
            const char* text = static_cast<const char*>(LockResource(loaded));
            // Resource data carries no terminating null, so the precision ends the text at the
            // resource's size.
            std::printf("Manifest:\n%.*s\n", static_cast<int>(size), text);
            found = text != nullptr;
        }
    }
    // The text lies inside the mapped module, so this must come after the printing.
    FreeLibrary(module);
    return found;
}

}  // namespace

int main() {
    // The name as the system holds it, in UTF-16.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: version_info PROGRAM\n");
        return 2;
    }
    // Copied first, because LocalFree releases the argument strings along with the array.
    const std::wstring program = argv[1];
    LocalFree(argv);
    if (!PrintVersionInfo(program)) {
        std::fprintf(stderr, "version_info: no version information\n");
        return 1;
    }
    // By now the version lines are already printed, even when this step fails.
    if (!PrintManifest(program)) {
        std::fprintf(stderr, "version_info: no application manifest\n");
        return 1;
    }
    return 0;
}
