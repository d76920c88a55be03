// The command line as cmd passes it: a quoted name that ends in a backslash, wherever it stands,
// and the runtime's rules wherever they agree with what cmd means.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/windows/command_line.h"

namespace {

struct Case {
  const wchar_t* line;
  std::vector<std::wstring> arguments;
};

TEST(CommandLine, SplitAsCmdMeansIt) {
  const Case cases[] = {
      {LR"(veltconv.exe)", {L"veltconv.exe"}},
      {LR"("C:\Program Files\veltconv.exe" a)", {LR"(C:\Program Files\veltconv.exe)", L"a"}},
      // cmd's quoted folder with its trailing backslash: last, before another, before a blank
      // (a redirection that cmd took away leaves one).
      {LR"(v "D:\Archiv Kopie\")", {L"v", LR"(D:\Archiv Kopie\)"}},
      {LR"(v "D:\Archiv Kopie\" D:\Andere)", {L"v", LR"(D:\Archiv Kopie\)", LR"(D:\Andere)"}},
      {LR"(v a "D:\Archiv Kopie\" b )", {L"v", L"a", LR"(D:\Archiv Kopie\)", L"b"}},
      {L"v \t a\t\tb  ", {L"v", L"a", L"b"}},
      // Backslashes elsewhere are the name's; before a quote an even count is halved.
      {LR"(v D:\a\\b\ "D:\x y\\")", {L"v", LR"(D:\a\\b\)", LR"(D:\x y\)"}},
      {LR"(v "D:\x y\\\")", {L"v", LR"(D:\x y\\)"}},
      // Quotes in the middle join what they hold; an empty pair is an empty argument.
      {LR"(v D:\"Archiv Kopie"\x "" --check)", {L"v", LR"(D:\Archiv Kopie\x)", L"", L"--check"}},
      {LR"(v /CHECK "Archiv M)" L"\u00FC" LR"(ller")", {L"v", L"/CHECK", L"Archiv M\u00FCller"}},
  };
  for (const Case& c : cases) EXPECT_EQ(velt::os::windows::splitCommandLine(c.line), c.arguments) << c.line;
}

}  // namespace
