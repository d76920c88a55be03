// The version resource and the manifest that the program carries: the version is the project's,
// and the manifest asks for the rights of the caller, long paths and UTF-8 as the code page.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each byte becomes one wide character, which gives the right path only while the path is ASCII.
const std::wstring Program = [] {
  const std::string path = VELTCONV_EXE;
  return std::wstring(path.begin(), path.end());
}();

// Gives an empty vector when the size query or the read fails, so callers must check for that
// before they query the block.
std::vector<char> versionBlock() {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(Program.c_str(), &unused);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(Program.c_str(), 0, size, data.data())) data.clear();
  return data;
}

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(Resources, VersionIsTheProjects) {
  std::vector<char> data = versionBlock();
  ASSERT_FALSE(data.empty()) << "no version resource";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The pointer returned points into data, so data has to outlive it.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two version numbers: 0x00050001 in the MS half reads as major 5, minor 1. The
  // lowest word of the LS half is not compared.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VELTCONV_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VELTCONV_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), VELTCONV_VERSION_PATCH);
}

// One language, German in Unicode, and the strings of that block as Explorer shows them: the
// umlaut intact, the copyright that --version prints in German.
TEST(Resources, OneGermanBlockWithGermanStringsAndTheCopyright) {
  std::vector<char> data = versionBlock();
  ASSERT_FALSE(data.empty()) << "no version resource";
  WORD* translations = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                             &length));
  // The length is in bytes: one language and code page pair takes 4, a second would make it 8.
  ASSERT_EQ(length, 2 * sizeof(WORD)) << "not exactly one language";
  EXPECT_EQ(translations[0], 0x0407);
  EXPECT_EQ(translations[1], 1200);
  const std::pair<const wchar_t*, std::wstring> strings[] = {
      {L"FileVersion", widened(VELTCONV_VERSION)},
      {L"ProductVersion", widened(VELTCONV_VERSION)},
      {L"LegalCopyright", L"Copyright 2026 die Autoren von veltconv"},
      {L"FileDescription", L"Konversion der Velt-Archivdaten f\u00FCr Version 5.1"},
      {L"OriginalFilename", L"veltconv.exe"},
  };
  for (const auto& [name, value] : strings) {
    wchar_t* text = nullptr;
    // The block is named by the pair checked above in hexadecimal: language 0407, then code page
    // 1200, which is 04B0.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040704B0\\") + name;
    ASSERT_TRUE(VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << path.size();
    EXPECT_TRUE(std::wstring(text) == value) << "the value of a string differs; its length is " << length;
  }
}

// The resource itself is filed under German (0407), the language its strings are in: Explorer
// looks for the block under the resource's own language.
TEST(Resources, VersionResourceIsFiledUnderGerman) {
  const HMODULE program = LoadLibraryExW(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  std::vector<WORD> languages;
  EnumResourceLanguagesW(
      program, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
      [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
        reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  FreeLibrary(program);
  EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)});
}

TEST(Resources, ManifestAsksForTheCallersRightsLongPathsAndUtf8) {
  const HMODULE program = LoadLibraryExW(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  // Type 24 is RT_MANIFEST, and ID 1 is the one Windows uses for an executable's process manifest.
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  // Resource data has no terminating null, so the size must be passed; the copy also stays valid
  // after FreeLibrary.
  const std::string manifest(bytes, SizeofResource(program, found));
  // Long paths are matched in two parts, because attributes may stand between the tag's name and
  // its value.
  for (const char* part : {"level=\"asInvoker\"", "<longPathAware", ">true</longPathAware>", ">UTF-8</activeCodePage>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  FreeLibrary(program);
}

}  // namespace
