/*
 * Builds the commands to be timed as closures: calling a Side prepares the folder where its mode
 * needs that, then runs one or more processes through measure. The preparation stays outside
 * measure, so it adds nothing to the measured time. Commands name files relative to the folder,
 * because measure's child changes into it first. peaksOf chains these sides so that earlier runs
 * leave the files later ones work on.
 */
#include "modes.h"

#include <algorithm>

#include <unistd.h>

#include "archives.h"
#include "widening_copy.h"

namespace bench {

Side firstRun(const std::string& converter, const fs::path& directory) {
  return [=] {
    clearOutputs(directory);
    return measure(directory, {converter});
  };
}

Side run(const std::string& converter, const fs::path& directory, const std::vector<std::string>& options) {
  std::vector<std::string> command = {converter};
  command.insert(command.end(), options.begin(), options.end());
  return [=] { return measure(directory, command); };
}

Side exportRun(const std::string& converter, const fs::path& directory) {
  return [=] {
    // Only the Export folder goes: the converted files must stay, being what is exported.
    fs::remove_all(directory / "Export");
    sync();
    return measure(directory, {converter, "--export"});
  };
}

Side copy(const fs::path& directory) {
  std::vector<std::string> command = {"cp"};
  for (const std::string& name : oldNames()) command.push_back(name);
  command.push_back(std::string(CopyFolder) + "/");
  return [=] {
    clearOutputs(directory);
    return measure(directory, command);
  };
}

Side flushedCopy(const fs::path& directory) {
  return [=] {
    clearOutputs(directory);
    Measured sum{};
    for (const std::string& name : oldNames()) {
      const std::string target = std::string(CopyFolder) + "/" + name;
      const Measured one =
          measure(directory, {"dd", "if=" + name, "of=" + target, "bs=64K", "conv=fsync", "status=none"});
      sum.seconds += one.seconds;
      sum.cpuSeconds += one.cpuSeconds;
      // The dd processes run one after another, so their times add up but their peaks do not: 2000
      // and 2100 KiB give 2100.
      sum.peakKiB = std::max(sum.peakKiB, one.peakKiB);
    }
    return sum;
  };
}

Side wideningCopy(const std::string& converter, const fs::path& directory) {
  // Converts right here, not when the side is called: the new files must exist for their sizes to
  // be read below, before the side's own clearOutputs removes them.
  firstRun(converter, directory)();
  std::vector<WideningCopyFile> files;
  const std::vector<std::string> olds = oldNames(), news = newNames();
  // Index i pairs old and new names because both lists walk the same step table.
  for (std::size_t i = 0; i < olds.size(); ++i) files.push_back({olds[i], fs::file_size(directory / news[i])});
  const std::vector<std::string> command = wideningCopyCommand(CopyFolder, files);
  return [=] {
    clearOutputs(directory);
    return measure(directory, command);
  };
}

Side cat(const fs::path& directory, const std::vector<std::string>& names) {
  std::vector<std::string> command = {"cat"};
  command.insert(command.end(), names.begin(), names.end());
  return [=] { return measure(directory, command); };
}

Side perMebibyte(const Side& side, const fs::path& directory) {
  // Read once, when the side is built, so the old files must already be there.
  const double mebibytes = oldMebibytes(directory);
  return [=] {
    Measured measured = side();
    measured.seconds /= mebibytes;
    measured.cpuSeconds /= mebibytes;
    return measured;
  };
}

Peaks peaksOf(const std::string& converter, const fs::path& directory, int runs) {
  Peaks peaks;
  const auto largest = [](long& peak, const Measured& measured) { peak = std::max(peak, measured.peakKiB); };
  for (int round = 0; round < runs; ++round) {
    // The first check needs a folder without outputs; the conversion after it makes the files that
    // the later modes run over.
    clearOutputs(directory);
    largest(peaks.checkBefore, run(converter, directory, {"--check"})());
    largest(peaks.conversion, firstRun(converter, directory)());
    largest(peaks.checkConverted, run(converter, directory, {"--check"})());
    largest(peaks.verify, run(converter, directory, {"--verify"})());
    largest(peaks.secondRun, run(converter, directory, {})());
    largest(peaks.secondRunOverwrite, run(converter, directory, {"--overwrite"})());
    largest(peaks.exported, exportRun(converter, directory)());
  }
  clearOutputs(directory);
  return peaks;
}

}  // namespace bench
