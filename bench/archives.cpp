#include "archives.h"

#include <cstdint>
#include <fstream>
#include <random>

#include <unistd.h>

#include "convert/record_kinds.h"
#include "run/steps.h"
#include "sample/sample_data.h"

namespace bench {

std::vector<std::string> oldNames() {
  std::vector<std::string> names;
  for (const auto& step : velt::conversionSteps()) names.emplace_back(step.oldName);
  return names;
}

std::vector<std::string> newNames() {
  std::vector<std::string> names;
  for (const auto& step : velt::conversionSteps()) names.emplace_back(step.newName);
  return names;
}

const char* shapeName(Shape shape) { return shape == Shape::Project ? "project's sample set" : "random records"; }

namespace {

// Characters of the random texts: letters, digits and blanks for the most part, and every
// character that makes an exported cell quoted or starts a formula, and some above 127.
constexpr char TextCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789    ;;\"\"\r\n,.-=+@\t"
    "\xe4\xf6\xfc\xdf\xc4\xd6\xdc\x80\xa7";

void randomRecord(const velt::RecordKind& kind, std::mt19937_64& random, std::uint8_t* record) {
  for (std::size_t i = 0; i < kind.oldSize; ++i) record[i] = static_cast<std::uint8_t>(random());
  for (const velt::TextField& text : kind.texts) {
    // Now and then a length byte beyond the room, as damaged data has it.
    const auto draw = random();
    record[text.offset] = static_cast<std::uint8_t>(draw % 64 == 0 ? text.oldRoom + 1 + draw % (255 - text.oldRoom)
                                                                   : draw % (text.oldRoom + 1));
    for (std::size_t i = 0; i < text.oldRoom; ++i)
      record[text.offset + 1 + i] = static_cast<std::uint8_t>(TextCharacters[random() % (sizeof TextCharacters - 1)]);
  }
  for (const velt::NumberField& number : kind.numbers) {
    const auto draw = random();
    const auto value = static_cast<std::uint16_t>(draw % 8 == 0 ? 65535 : draw >> 16);
    record[number.oldOffset] = static_cast<std::uint8_t>(value);
    record[number.oldOffset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

// Replaces each file of a project archive by random records of its kind (random bytes for a
// copied file) and of its size, so that both shapes hold the same proportions.
void randomize(const fs::path& directory) {
  std::mt19937_64 random(20270104);
  std::vector<std::uint8_t> block;
  for (const auto& step : velt::conversionSteps()) {
    const fs::path file = directory / step.oldName;
    const std::uintmax_t bytes = fs::file_size(file);
    const std::size_t recordSize = step.kind->oldSize;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::size_t perBlock = (1 << 18) / recordSize;
    for (std::uintmax_t done = 0; done < bytes;) {
      const std::uintmax_t records = std::min<std::uintmax_t>(perBlock, (bytes - done) / recordSize);
      block.resize(records * recordSize);
      for (std::size_t r = 0; r < records; ++r) randomRecord(*step.kind, random, block.data() + r * recordSize);
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
      done += block.size();
      if (records == 0) break;
    }
  }
}

}  // namespace

fs::path writeArchive(const fs::path& parent, const std::string& name, double mebibytes, Shape shape) {
  const fs::path directory = parent / name;
  fs::remove_all(directory);
  fs::create_directories(directory);
  sample::writeOldFiles(directory, sample::proportionedSizes(mebibytes));
  if (shape == Shape::Random) randomize(directory);
  return directory;
}

double oldMebibytes(const fs::path& directory) {
  std::uintmax_t bytes = 0;
  for (const std::string& name : oldNames()) bytes += fs::file_size(directory / name);
  return static_cast<double>(bytes) / 1048576.0;
}

void clearOutputs(const fs::path& directory) {
  for (const std::string& name : newNames()) fs::remove(directory / name);
  fs::remove_all(directory / "Export");
  fs::remove_all(directory / CopyFolder);
  fs::create_directories(directory / CopyFolder);
  sync();
}

}  // namespace bench
