// The cells of the spreadsheet files and the code page of the texts, as pure functions.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "convert/csv_cells.h"
#include "convert/windows1252.h"

namespace {

// writeTextCell is given no size for its output, so the buffer is made beforehand from
// maxTextCellBytes for that many characters. The returned length then cuts off the unused zero
// bytes.
std::string textCell(const std::string& characters) {
  std::string out(velt::csv::maxTextCellBytes(characters.size()), '\0');
  const std::size_t length =
      velt::csv::writeTextCell(reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size(), out.data());
  EXPECT_LE(length, out.size());
  return out.substr(0, length);
}

// The string is built from a pointer and a count, so the cell needs no terminating zero in out.
std::string numberCell(std::int64_t number) {
  char out[velt::csv::MaxNumberCellBytes];
  return std::string(out, velt::csv::writeNumberCell(number, out));
}

// The characters are bytes of the code page, the cell is the expected UTF-8. Both are std::string
// because a NUL may stand inside them, which needs an explicit length.
struct TextCase {
  const char* name;
  std::string characters;
  std::string cell;
};

// Every text is quoted, whatever separator a spreadsheet's import guesses; removing one leading
// "'" always gives the text back.
const TextCase TextCases[] = {
    {"Empty", "", ""},
    {"Plain", "Kiel 1871", "\"Kiel 1871\""},
    {"Digits", "0049", "\"0049\""},
    {"Separator", "a;b", "\"a;b\""},
    {"Comma", "M\xFCller, J\xFCrgen", "\"M\xC3\xBCller, J\xC3\xBCrgen\""},
    {"CommaBeforeAFormula", "Name,=1+1", "\"Name,=1+1\""},
    {"TabInside", "a\tb", "\"a\tb\""},
    {"Quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"LoneQuote", "\"", "\"\"\"\""},
    {"LineBreaks", "a\r\nb", "\"a\r\nb\""},
    {"LineFeedAlone", "a\nb", "\"a\nb\""},
    {"LeadingBlank", " a", "\" a\""},
    {"TrailingBlank", "a ", "\"a \""},
    {"FormulaEquals", "=SUM(A1)", "\"'=SUM(A1)\""},
    {"FormulaPlus", "+49 30", "\"'+49 30\""},
    {"FormulaMinus", "-5", "\"'-5\""},
    {"FormulaAt", "@cmd", "\"'@cmd\""},
    {"FormulaTab", "\tx", "\"'\tx\""},
    {"FormulaCarriageReturn", "\rx", "\"'\rx\""},
    // A text that begins with the guard itself is guarded too: "=x" and "'=x" stay apart.
    {"GuardAlready", "'=x", "\"''=x\""},
    {"QuoteMarkFirst", "'tis", "\"''tis\""},
    {"LoneQuoteMark", "'", "\"''\""},
    {"QuoteMarkInside", "rock'n'roll", "\"rock'n'roll\""},
    {"FormulaSignInside", "a=b-c", "\"a=b-c\""},
    {"BlankBeforeFormula", " =1", "\" =1\""},
    {"Umlauts", "\xE4\xF6\xFC\xDF\xC4", "\"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\""},
    {"EuroAndQuotesOfTheCodePage", "\x80\x84\x93\x94", "\"\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\""},
    {"UnassignedBytes", "\x81\x8D\x8F\x90\x9D", "\"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\""},
    {"Nul", std::string("a\0b", 3), "\"a\xE2\x90\x80" "b\""},
    {"NulFirstIsNoFormula", std::string("\0=", 2), "\"\xE2\x90\x80=\""},
    {"WidestCharactersGuarded", "-\x80\x80\"", "\"'-\xE2\x82\xAC\xE2\x82\xAC\"\"\""},
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextCellTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCellTest, IsWrittenInTheDialect) { EXPECT_EQ(textCell(GetParam().characters), GetParam().cell); }

// googletest makes these names part of the test names, so they must be unique and hold no blanks
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Cells, TextCellTest, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest texts of the widest characters, guarded and quoted, stay within the room the
// row keeps for them.
TEST(TextCell, WidestTextsStayInTheirRoom) {
  for (const std::string& widest : {"=" + std::string(89, '\x80'), "-" + std::string(88, '\x80') + " ", std::string(90, '"'),
                                    "\r" + std::string(89, '\x9D'), "'" + std::string(89, '"')}) {
    std::string out(velt::csv::maxTextCellBytes(widest.size()) + 8, '\x7F');
    const std::size_t length = velt::csv::writeTextCell(reinterpret_cast<const std::uint8_t*>(widest.data()), widest.size(), out.data());
    EXPECT_LE(length, velt::csv::maxTextCellBytes(widest.size()));
    EXPECT_EQ(out.substr(velt::csv::maxTextCellBytes(widest.size())), std::string(8, '\x7F'));
  }
}

// A cell's characters are stored three bytes at a time, each written over by the next: nothing
// lands behind the cell, whatever width its last character has.
TEST(TextCell, NothingLandsBehindTheCell) {
  for (const std::string& text : {std::string("a"), std::string("ab"), std::string("\x80"), std::string("a\x80"),
                                  std::string("\x80" "a"), std::string("\""), std::string("x\""), std::string("\xe4\xe4" "b")}) {
    std::string out(velt::csv::maxTextCellBytes(text.size()), '\x7F');
    const std::size_t length = velt::csv::writeTextCell(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out.data());
    EXPECT_EQ(out.substr(length), std::string(out.size() - length, '\x7F')) << text;
  }
}

// What the reader makes of a file's bytes: each cell's value, "|" after a cell that ends its
// row, "!" where the bytes are not of the dialect.
std::string readCells(const std::string& file) {
  velt::csv::CellReader reader;
  std::string cells;
  for (const char c : file) {
    const velt::csv::CellEvent event = velt::csv::readCellByte(reader, static_cast<std::uint8_t>(c));
    if (event == velt::csv::CellEvent::Broken) return cells + "!";
    if (event == velt::csv::CellEvent::Cell) cells += "[" + std::string(reader.value, reader.length) + "]" + (reader.endedRow ? "|" : "");
  }
  return cells;
}

TEST(CellReader, TakesBackQuotedAndBareCells) {
  struct Case {
    const char* what;
    std::string file;
    std::string cells;
  };
  const Case cases[] = {
      {"header and a row", "Nr;Text\r\n1;\"a\"\r\n", "[Nr][Text]|[1][a]|"},
      {"the byte order mark starts the first cell", "\xEF\xBB\xBFNr\r\n", "[\xEF\xBB\xBFNr]|"},
      {"empty cells", ";;\r\n", "[][][]|"},
      {"quoted or bare, the same cell", "\"x\";x\r\n", "[x][x]|"},
      {"quoted separators and row ends", "\"a;b\r\nc\"\r\n", "[a;b\r\nc]|"},
      {"doubled quotes", "\"say \"\"hi\"\"\";\"\"\"\"\r\n", "[say \"hi\"][\"]|"},
      {"the guard stays", "\"''=x\";'=x\r\n", "[''=x]['=x]|"},
      {"an empty quoted cell", "\"\"\r\n", "[]|"},
      {"a bare CR", "a\rb\r\n", "!"},
      {"a bare LF", "a\nb", "!"},
      {"bytes after a closing quote", "\"a\"b\r\n", "!"},
      {"a file that ends inside a cell", "1;\"ab", "[1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(readCells(c.file), c.cells) << c.what;
}

TEST(CellReader, OverlongCellIsMarked) {
  velt::csv::CellReader reader;
  for (const char c : std::string(velt::csv::CellValueRoom + 1, 'x'))
    (void)velt::csv::readCellByte(reader, static_cast<std::uint8_t>(c));
  EXPECT_TRUE(reader.overlong);
  EXPECT_EQ(velt::csv::readCellByte(reader, ';'), velt::csv::CellEvent::Cell);
  EXPECT_EQ(velt::csv::readCellByte(reader, 'y'), velt::csv::CellEvent::More);
  EXPECT_FALSE(reader.overlong);
}

// A cell read back is the one written, or the one the earlier rules wrote, which did not guard a
// text that begins with "'"; in a file that ends inside it, its start.
TEST(CellReader, ACellIsTheOneWrittenByEitherRule) {
  struct Case {
    std::string read;
    std::string written;
    bool same;
    bool start;
  };
  const Case cases[] = {
      {"a", "a", true, true},
      {"'=x", "'=x", true, true},
      {"'=x", "''=x", true, true},
      {"''=x", "''=x", true, true},
      {"'", "''", true, true},
      {"=x", "'=x", false, false},
      {"''x", "'x", false, false},
      {"ab", "abc", false, true},
      {"'a", "''ab", false, true},
      {"", "x", false, true},
      {"abd", "abc", false, false},
      {"abcd", "abc", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velt::csv::sameCell(c.read.data(), c.read.size(), c.written.data(), c.written.size()), c.same)
        << c.read << " as " << c.written;
    EXPECT_EQ(velt::csv::startsCell(c.read.data(), c.read.size(), c.written.data(), c.written.size()), c.start)
        << c.read << " as the start of " << c.written;
  }
}

TEST(NumberCell, PlainDecimal) {
  EXPECT_EQ(numberCell(0), "0");
  EXPECT_EQ(numberCell(65535), "65535");
  EXPECT_EQ(numberCell(-1), "-1");
  EXPECT_EQ(numberCell(2147483647), "2147483647");
  EXPECT_EQ(numberCell(-2147483647 - 1), "-2147483648");
  // Here the number goes from eight digits to nine, and two lines further on past the largest
  // unsigned 32-bit value.
  EXPECT_EQ(numberCell(99999999), "99999999");
  EXPECT_EQ(numberCell(100000000), "100000000");
  EXPECT_EQ(numberCell(4294967295), "4294967295");
  EXPECT_EQ(numberCell(4294967296), "4294967296");
  // The magnitude of this number does not fit in int64_t, so it cannot be had by negating the
  // signed value.
  EXPECT_EQ(numberCell(INT64_MIN), "-9223372036854775808");
  // Every length of digits, at its first and its last number.
  for (std::int64_t first = 1; first <= 1000000000; first *= 10) {
    // The last round tests 1000000000 and 9999999999, so lengths of one to ten digits are covered.
    EXPECT_EQ(numberCell(first), std::to_string(first));
    EXPECT_EQ(numberCell(first * 10 - 1), std::to_string(first * 10 - 1));
    EXPECT_EQ(numberCell(-first), std::to_string(-first));
  }
}

// Each byte of the code page as the chart shows it, the unassigned ones as their own number.
TEST(Windows1252, EveryByteIsOneCharacter) {
  // Zero is not kept as its own number but becomes the visible symbol for NUL.
  EXPECT_EQ(velt::windows1252CodePoint(0x00), U'\u2400');
  EXPECT_EQ(velt::windows1252CodePoint(0x41), U'A');
  EXPECT_EQ(velt::windows1252CodePoint(0x7F), U'\u007F');
  EXPECT_EQ(velt::windows1252CodePoint(0x80), U'\u20AC');
  EXPECT_EQ(velt::windows1252CodePoint(0x8A), U'\u0160');
  EXPECT_EQ(velt::windows1252CodePoint(0x96), U'\u2013');
  EXPECT_EQ(velt::windows1252CodePoint(0x9F), U'\u0178');
  EXPECT_EQ(velt::windows1252CodePoint(0xA0), U'\u00A0');
  EXPECT_EQ(velt::windows1252CodePoint(0xFF), U'\u00FF');
  for (const std::uint8_t unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(velt::windows1252CodePoint(unassigned), unassigned);
  // The UTF-8 of every byte decodes to its character.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const velt::Utf8Character& c = velt::Windows1252AsUtf8[byte];
    // The step through unsigned char keeps a byte such as 0xE2 from being sign-extended where char
    // is signed.
    const auto b = [&](int i) { return static_cast<char32_t>(static_cast<unsigned char>(c.bytes[i])); };
    // A length other than 1, 2 or 3 leaves 0 here, which matches no byte, as even byte 0 is
    // expected as U+2400.
    char32_t decoded = 0;
    if (c.length == 1) decoded = b(0);
    if (c.length == 2) decoded = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    // For the euro sign E2 82 AC this gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    if (c.length == 3) decoded = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    EXPECT_EQ(decoded, velt::windows1252CodePoint(static_cast<std::uint8_t>(byte))) << byte;
    // The length must be the shortest possible: C1 81 would also decode to 0x41, but with two
    // bytes instead of one.
    EXPECT_EQ(c.length, decoded < 0x80 ? 1 : decoded < 0x800 ? 2 : 3) << byte;
  }
}

}  // namespace
