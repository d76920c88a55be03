#include "expected.h"

#include <cstdio>

#include <algorithm>
#include <stdexcept>

namespace expected {

namespace {

void putU16(sample::Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putI32(sample::Bytes& out, std::uint32_t bits) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void putMarked(sample::Bytes& out, std::uint16_t value) { putI32(out, value == 65535 ? 0x7FFFFFFFu : value); }

template <std::size_t OldRoom>
void putText(sample::Bytes& out, const sample::StoredText<OldRoom>& text, std::size_t newRoom) {
  const std::size_t length = text.length > OldRoom ? OldRoom : text.length;
  out.push_back(static_cast<std::uint8_t>(length));
  for (std::size_t i = 0; i < newRoom; ++i) out.push_back(i < length ? text.room[i] : 0);
}

}  // namespace

sample::Bytes newFileBytes(const std::string& name, const sample::Sizes& sizes) {
  sample::Bytes out;
  if (name == "VELTINX.DAT") {
    for (std::uint64_t n = 0; n < sizes.index; ++n) {
      const auto record = sample::indexRecord(n);
      putU16(out, record.first);
      putMarked(out, record.second);
    }
  } else if (name == "VELTDATA.DAT") {
    for (std::uint64_t n = 0; n < sizes.entries; ++n) {
      const auto record = sample::entryRecord(n);
      putText(out, record.shortText, 40);
      putText(out, record.longText, 79);
      for (std::uint16_t value : record.numbers) putMarked(out, value);
    }
  } else if (name == "VELTTEXT.DAT") {
    for (std::uint64_t n = 0; n < sizes.notes; ++n) putText(out, sample::noteRecord(n).text, 90);
  } else if (name == "VELTFREE.DAT") {
    for (std::uint64_t n = 0; n < sizes.free; ++n) putI32(out, sample::freeRecord(n).number);
  } else if (name == "VELTFAST.DAT") {
    out.assign(64, 0);
    for (std::uint64_t n = 0; n < sizes.keywords; ++n) {
      const auto record = sample::keywordRecord(n);
      out.insert(out.end(), record.begin(), record.end());
    }
    out.insert(out.end(), 64, 0);
  } else {
    for (const NewFile& file : NewFiles)
      if (name == file.name) return sample::oldFileBytes(file.oldName, sizes);
    throw std::invalid_argument(name);
  }
  return out;
}

std::string completeReport(const sample::Sizes& sizes) {
  std::string report =
      "Velt 5.1 - Daten-Konversionsprogramm\n"
      "Archivdaten in das Format der Version 5.1\n"
      "\n";
  for (const char* header : {"Konvertiere Index-Datei", "Konvertiere Eintrags-Datei", "Konvertiere Notiz-Datei",
                             "Konvertiere Speicherindex-Datei", "Konvertiere Stichwortindex-Datei"}) {
    report += header;
    report +=
        "\n"
        "  Dateinamen zugewiesen\n"
        "  Dateien ge\xC3\xB6"
        "ffnet\n"
        "  Daten konvertiert\n"
        "  Dateien geschlossen\n";
  }
  const std::pair<std::uint64_t, const char*> copies[] = {
      {sizes.sources, "  Quellenverzeichnis kopiert"},
      {sizes.geographic, "  Geographische Schlagworte kopiert"},
      {sizes.subjects, "  Inhaltliche Schlagworte kopiert"},
      {sizes.registry, "  Registerdatei kopiert"},
  };
  for (const auto& [bytes, line] : copies) report += "Kopiere " + std::to_string(bytes) + " Bytes ...\n" + line + "\n";
  report += "\nKonversion abgeschlossen\n";
  return report;
}

std::string firstLines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string failureReport(int number, const char* place, const char* file, const char* cause) {
  char first[64];
  std::snprintf(first, sizeof first, "Runtime error %03d at 0001:%s.\n", number, place);
  return first + std::string("  ") + file + ": " + cause + "\n";
}

}  // namespace expected
