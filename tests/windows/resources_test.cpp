// The version resource and the manifest that the program carries: the version is the project's,
// and the manifest asks for the rights of the caller, long paths and UTF-8 as the code page.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::wstring Program = [] {
  const std::string path = VELTCONV_EXE;
  return std::wstring(path.begin(), path.end());
}();

TEST(Resources, VersionIsTheProjects) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(Program.c_str(), &unused);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(Program.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VELTCONV_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VELTCONV_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), VELTCONV_VERSION_PATCH);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040704B0\\FileVersion", reinterpret_cast<void**>(&text),
                             &length));
  const std::string version = VELTCONV_VERSION;
  EXPECT_EQ(std::wstring(text), std::wstring(version.begin(), version.end()));
}

TEST(Resources, ManifestAsksForTheCallersRightsLongPathsAndUtf8) {
  const HMODULE program = LoadLibraryExW(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  const std::string manifest(bytes, SizeofResource(program, found));
  for (const char* part : {"level=\"asInvoker\"", "<longPathAware", ">true</longPathAware>", ">UTF-8</activeCodePage>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  FreeLibrary(program);
}

}  // namespace
