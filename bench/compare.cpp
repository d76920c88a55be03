// velt-bench: the converter side by side with a plain copy of the same old files, with every
// figure of the performance targets shown against its target, "met" or "not met".
//
//   velt-bench CONVERTER WORKDIR [--tmpfs DIR] [--mib N] [--runs R] [--scaling]
//
// Whole run in a tmpfs (DIR, default /dev/shm/velt-bench): an archive of about N MiB (default
// 256), proportioned as a real one; the converter and `cp` of the nine old files (which copies in
// the kernel) run alternately, R times each (default 11); medians and their ratio (target at
// most 1.20).
// Whole run on the disk (WORKDIR): the same archive, the converter (which flushes every new
// file before closing it) against `dd bs=64K conv=fsync` of the nine files (target at most 1.15).
// Check and verification, in the tmpfs on the whole run's archive: `--check` against `cat` of the
// nine old files to /dev/null (target at most 1.20), and, after a conversion, `--verify`
// against `cat` of the old and the new files (target at most 1.50); R alternating runs each,
// medians.
// Peak resident memory of a conversion, `--check` and `--verify`, at 16 and at N MiB: under
// 4 MiB for a conversion and `--check`, under 4.5 MiB for `--verify`, and flat (at 256 MiB at
// most 5% above 16 MiB).
// --scaling: the converter in the tmpfs over archives of 1, 64, 256 and 1024 MiB, taking turns,
// R times each: time per MiB (target: within 20% from 64 MiB to 1 GiB) and peak resident
// memory (target: under 4 MiB at 1 MiB and at 1 GiB); dd bs=64K of the same files takes turns
// with it, for how the host itself scales.
// Before every timed run the outputs of the last one are removed and the disks are synced.
// Second run, in the tmpfs on an archive of N MiB: a run over the complete new files of a
// first one, which compares every new file with what its old file gives before it writes,
// against that first run over an empty folder; R alternating pairs, medians, their ratio (target
// at most 2.10) and the second run's peak resident memory (target under 4.5 MiB).
// Export, in the tmpfs on an archive of 256 MiB of old files: `--export` of its new files
// against the conversion that made them, alternating, R times each (target at most 3.0, as the
// export writes about 1.8 times the bytes it reads), and the export's peak resident memory
// (target: under 4.5 MiB).
// The converter reads and copies in blocks of 256 KiB (the record loop's buffer).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sample/sample_data.h"

namespace {

namespace fs = std::filesystem;

struct Measured {
  double seconds;
  long peakKiB;
};

// Runs a program to its end in a directory, its output thrown away.
Measured measure(const fs::path& directory, const std::vector<std::string>& command) {
  std::fflush(stdout);  // or the child would print the parent's buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", command[0].c_str(), directory.c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::uint64_t totalBytes(const fs::path& directory) {
  std::uint64_t bytes = 0;
  for (const auto& file : sample::OldFiles) bytes += fs::file_size(directory / file.name);
  return bytes;
}

const char* const NewNames[] = {"VELTINX.DAT", "VELTDATA.DAT", "VELTTEXT.DAT", "VELTFREE.DAT", "VELTFAST.DAT",
                                 "VELTQUEL.DAT", "VELTGEO.DAT", "VELTINH.DAT", "VELTREGS.DAT"};

// Every timed run starts alike: no output of an earlier run to truncate, and no dirty pages of
// it still being written back, which would otherwise make either side wait at random.
void clearOutputs(const fs::path& directory, const fs::path& copies) {
  for (const char* name : NewNames) fs::remove(directory / name);
  fs::remove_all(copies);
  fs::create_directories(copies);
  sync();
}

struct Comparison {
  double converter;
  double copy;
  long peakKiB;
  double ratio() const { return converter / copy; }
};

// Alternates the converter and the plain copy of the given old files, runs times each: `cp` of
// all of them, or, flushed, `dd bs=64K conv=fsync` of each.
Comparison compare(const std::string& converter, const fs::path& directory, const std::vector<std::string>& oldNames,
                   int runs, bool flushed) {
  const fs::path copies = directory / "plain-copy";
  std::vector<double> converterTimes, copyTimes;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    clearOutputs(directory, copies);
    const Measured converted = measure(directory, {converter});
    converterTimes.push_back(converted.seconds);
    peak = std::max(peak, converted.peakKiB);
    clearOutputs(directory, copies);
    double copyTime = 0;
    if (flushed) {
      for (const auto& name : oldNames)
        copyTime += measure(directory, {"dd", "if=" + name, "of=plain-copy/" + name, "bs=64K", "conv=fsync", "status=none"})
                        .seconds;
    } else {
      std::vector<std::string> cp = {"cp"};
      cp.insert(cp.end(), oldNames.begin(), oldNames.end());
      cp.push_back("plain-copy/");
      copyTime = measure(directory, cp).seconds;
    }
    copyTimes.push_back(copyTime);
  }
  clearOutputs(directory, copies);
  fs::remove_all(copies);
  return {median(converterTimes), median(copyTimes), peak};
}

fs::path writeArchive(const fs::path& workdir, const std::string& name, const sample::Sizes& sizes) {
  const fs::path directory = workdir / name;
  fs::remove_all(directory);
  fs::create_directories(directory);
  sample::writeOldFiles(directory, sizes);
  return directory;
}

// Every figure with its target, printed where it is measured and once more at the end.
std::vector<std::string> summary;

struct ModeComparison {
  double mode;
  double cat;
  long peakKiB;
};

// Alternates a mode of the converter and `cat` of the given files to /dev/null, runs times each.
struct ExportComparison {
  double exported;
  double converted;
  long peakKiB;
};

// Alternates a conversion, which makes the new files, and the export of them into a fresh
// folder Export, runs times each.
ExportComparison compareExport(const std::string& converter, const fs::path& directory, int runs) {
  const fs::path copies = directory / "plain-copy";
  std::vector<double> exportTimes, conversionTimes;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    clearOutputs(directory, copies);
    conversionTimes.push_back(measure(directory, {converter}).seconds);
    fs::remove_all(directory / "Export");
    sync();
    const Measured exported = measure(directory, {converter, "--export"});
    exportTimes.push_back(exported.seconds);
    peak = std::max(peak, exported.peakKiB);
  }
  fs::remove_all(copies);
  return {median(exportTimes), median(conversionTimes), peak};
}

ModeComparison compareMode(const std::string& converter, const std::string& option, const fs::path& directory,
                           const std::vector<std::string>& names, int runs) {
  std::vector<double> modeTimes, catTimes;
  long peak = 0;
  std::vector<std::string> cat = {"cat"};
  cat.insert(cat.end(), names.begin(), names.end());
  for (int run = 0; run < runs; ++run) {
    const Measured measured = measure(directory, {converter, option});
    modeTimes.push_back(measured.seconds);
    peak = std::max(peak, measured.peakKiB);
    catTimes.push_back(measure(directory, cat).seconds);
  }
  return {median(modeTimes), median(catTimes), peak};
}

struct SecondRun {
  double first;
  double second;
  long peakKiB;
};

// A first run over an empty folder, then a second one over the new files it left, runs times.
SecondRun compareSecondRun(const std::string& converter, const fs::path& directory, int runs) {
  std::vector<double> firstTimes, secondTimes;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    clearOutputs(directory, directory / "plain-copy");
    firstTimes.push_back(measure(directory, {converter}).seconds);
    sync();
    const Measured second = measure(directory, {converter});
    secondTimes.push_back(second.seconds);
    peak = std::max(peak, second.peakKiB);
  }
  clearOutputs(directory, directory / "plain-copy");
  fs::remove_all(directory / "plain-copy");
  return {median(firstTimes), median(secondTimes), peak};
}

void atMost(const std::string& figure, double value, double limit) {
  char text[256];
  std::snprintf(text, sizeof text, "%s %.2f (target at most %.2f): %s", figure.c_str(), value, limit,
                value <= limit ? "met" : "not met");
  std::printf("    %s\n", text);
  summary.push_back(text);
}

void under(const std::string& figure, double value, double limit) {
  char text[256];
  std::snprintf(text, sizeof text, "%s %.0f KiB (target under %.0f KiB): %s", figure.c_str(), value, limit,
                value < limit ? "met" : "not met");
  std::printf("    %s\n", text);
  summary.push_back(text);
}

// The peak resident memory of a conversion, --check and --verify over an archive of about
// mebibytes, each the largest of runs runs.
struct Peaks {
  long conversion = 0, check = 0, verify = 0;
};

Peaks peaksAt(const std::string& converter, const fs::path& tmpfs, double mebibytes, int runs) {
  const fs::path directory = writeArchive(tmpfs, "memory", sample::proportionedSizes(mebibytes));
  Peaks peaks;
  for (int run = 0; run < runs; ++run) {
    peaks.check = std::max(peaks.check, measure(directory, {converter, "--check"}).peakKiB);
    clearOutputs(directory, directory / "plain-copy");
    peaks.conversion = std::max(peaks.conversion, measure(directory, {converter}).peakKiB);
    peaks.verify = std::max(peaks.verify, measure(directory, {converter, "--verify"}).peakKiB);
  }
  fs::remove_all(directory);
  return peaks;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: velt-bench CONVERTER WORKDIR [--tmpfs DIR] [--mib N] [--runs R] [--scaling]\n");
    return 2;
  }
  const std::string converter = fs::absolute(argv[1]).string();
  const fs::path workdir = fs::absolute(argv[2]);
  fs::path tmpfs = "/dev/shm/velt-bench";
  double mib = 256;
  int runs = 11;
  bool scaling = false;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--mib" && i + 1 < argc) mib = std::atof(argv[++i]);
    else if (option == "--tmpfs" && i + 1 < argc) tmpfs = fs::absolute(argv[++i]);
    else if (option == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (option == "--scaling") scaling = true;
    else return std::fprintf(stderr, "unknown option %s\n", option.c_str()), 2;
  }

  std::vector<std::string> allNames;
  for (const auto& file : sample::OldFiles) allNames.push_back(file.name);

  {
    const fs::path whole = writeArchive(tmpfs, "whole", sample::proportionedSizes(mib));
    const Comparison all = compare(converter, whole, allNames, runs, false);
    std::printf("Whole run in the tmpfs %s, %.0f MiB of old files, median of %d alternating runs each:\n",
                tmpfs.c_str(), totalBytes(whole) / 1048576.0, runs);
    std::printf("  converter %.3f s, plain copy (cp) %.3f s\n", all.converter, all.copy);
    atMost("whole run in the tmpfs against cp, ratio", all.ratio(), 1.20);

    const ModeComparison check = compareMode(converter, "--check", whole, allNames, runs);
    std::printf("Check in the tmpfs, median of %d alternating runs each:\n", runs);
    std::printf("  --check %.3f s, cat of the old files %.3f s\n", check.mode, check.cat);
    atMost("--check against cat of the old files, ratio", check.mode / check.cat, 1.20);
    measure(whole, {converter});
    std::vector<std::string> oldAndNew = allNames;
    oldAndNew.insert(oldAndNew.end(), std::begin(NewNames), std::end(NewNames));
    const ModeComparison verify = compareMode(converter, "--verify", whole, oldAndNew, runs);
    std::printf("Verification in the tmpfs, median of %d alternating runs each:\n", runs);
    std::printf("  --verify %.3f s, cat of the old and the new files %.3f s\n", verify.mode, verify.cat);
    atMost("--verify against cat of the old and the new files, ratio", verify.mode / verify.cat, 1.50);
    fs::remove_all(whole);
  }
  {
    const fs::path archive = writeArchive(tmpfs, "second", sample::proportionedSizes(mib));
    const SecondRun again = compareSecondRun(converter, archive, runs);
    std::printf("Second run in the tmpfs over the complete new files of a first, %.0f MiB of old files, median of %d "
                "alternating runs each:\n",
                totalBytes(archive) / 1048576.0, runs);
    std::printf("  first run over an empty folder %.3f s, second run %.3f s\n", again.first, again.second);
    atMost("second run over complete new files against a first run, ratio", again.second / again.first, 2.10);
    under("second run peak resident memory", static_cast<double>(again.peakKiB), 4608);
    fs::remove_all(archive);
  }
  {
    const fs::path archive = writeArchive(tmpfs, "export", sample::proportionedSizes(256));
    const ExportComparison exported = compareExport(converter, archive, runs);
    std::printf("Export in the tmpfs, %.0f MiB of old files, median of %d alternating runs each:\n",
                totalBytes(archive) / 1048576.0, runs);
    std::printf("  --export %.3f s, the conversion %.3f s\n", exported.exported, exported.converted);
    atMost("--export against the conversion of the same archive, ratio", exported.exported / exported.converted, 3.0);
    under("--export peak resident memory", static_cast<double>(exported.peakKiB), 4608);
    fs::remove_all(archive);
  }
  {
    const fs::path whole = writeArchive(workdir, "whole", sample::proportionedSizes(mib));
    const Comparison all = compare(converter, whole, allNames, runs, true);
    std::printf("Whole run on the disk in %s, new files flushed, median of %d alternating runs each:\n",
                workdir.c_str(), runs);
    std::printf("  converter %.3f s, plain copy (dd bs=64K conv=fsync) %.3f s\n", all.converter, all.copy);
    atMost("whole run on the disk against dd bs=64K conv=fsync, ratio", all.ratio(), 1.15);
    fs::remove_all(whole);
  }
  {
    // At 16 MiB and at the whole run's size (256 MiB by default).
    const double small = 16, large = mib;
    std::printf("Peak resident memory in the tmpfs, the largest of %d runs each:\n", runs);
    const Peaks atSmall = peaksAt(converter, tmpfs, small, runs), atLarge = peaksAt(converter, tmpfs, large, runs);
    const std::string at = " peak resident memory at ";
    const std::string largeName = std::to_string(static_cast<int>(large)) + " MiB";
    struct Mode {
      const char* name;
      long Peaks::*peak;
      double limitKiB;
    };
    for (const Mode mode : {Mode{"conversion", &Peaks::conversion, 4096}, Mode{"--check", &Peaks::check, 4096},
                            Mode{"--verify", &Peaks::verify, 4608}}) {
      under(mode.name + at + "16 MiB", static_cast<double>(atSmall.*mode.peak), mode.limitKiB);
      under(mode.name + at + largeName, static_cast<double>(atLarge.*mode.peak), mode.limitKiB);
      atMost(std::string(mode.name) + " peak at " + largeName + " over peak at 16 MiB",
             static_cast<double>(atLarge.*mode.peak) / static_cast<double>(atSmall.*mode.peak), 1.05);
    }
  }

  if (scaling) {
    // The sizes take turns run by run, so that other work on the machine hits all of them alike.
    const int scalingRuns = runs;
    std::printf("Scaling in the tmpfs, median of %d runs, the sizes taking turns:\n", scalingRuns);
    const double sizes[] = {1, 64, 256, 1024};
    std::vector<fs::path> directories;
    for (double size : sizes)
      directories.push_back(writeArchive(tmpfs, "scaling-" + std::to_string(static_cast<int>(size)), sample::proportionedSizes(size)));
    // dd bs=64K of the same files takes turns with the converter: it shows how the host itself
    // scales, which the converter's time per MiB includes.
    std::vector<std::vector<double>> times(std::size(sizes)), copyTimes(std::size(sizes));
    std::vector<long> peaks(std::size(sizes));
    for (int run = 0; run < scalingRuns; ++run) {
      for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const fs::path copies = directories[i] / "plain-copy";
        clearOutputs(directories[i], copies);
        const Measured measured = measure(directories[i], {converter});
        times[i].push_back(measured.seconds);
        peaks[i] = std::max(peaks[i], measured.peakKiB);
        clearOutputs(directories[i], copies);
        double copyTime = 0;
        for (const auto& name : allNames)
          copyTime += measure(directories[i], {"dd", "if=" + name, "of=plain-copy/" + name, "bs=64K", "status=none"}).seconds;
        copyTimes[i].push_back(copyTime);
      }
    }
    std::vector<double> perMib, copyPerMib;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      const double megabytes = totalBytes(directories[i]) / 1048576.0;
      const double msPerMib = 1000 * median(times[i]) / megabytes;
      const double copyMsPerMib = 1000 * median(copyTimes[i]) / megabytes;
      std::printf("  %7.1f MiB: %.3f s, %.2f ms per MiB (dd bs=64K %.2f ms per MiB, ratio %.2f), peak resident "
                  "memory %ld KiB\n",
                  megabytes, median(times[i]), msPerMib, copyMsPerMib, msPerMib / copyMsPerMib, peaks[i]);
      if (sizes[i] >= 64) {
        perMib.push_back(msPerMib);
        copyPerMib.push_back(copyMsPerMib);
      }
      fs::remove_all(directories[i]);
    }
    const auto spreadOf = [](const std::vector<double>& values) {
      return *std::max_element(values.begin(), values.end()) / *std::min_element(values.begin(), values.end());
    };
    under("peak resident memory at 1 MiB", static_cast<double>(peaks.front()), 4096);
    under("peak resident memory at 1 GiB", static_cast<double>(peaks.back()), 4096);
    atMost("time per MiB from 64 MiB to 1 GiB, largest over smallest", spreadOf(perMib), 1.20);
    std::printf("    (dd bs=64K of the same files: largest over smallest %.2f)\n", spreadOf(copyPerMib));
  }
  fs::remove_all(tmpfs);

  std::printf("\nTargets:\n");
  for (const std::string& line : summary) std::printf("  %s\n", line.c_str());
  return 0;
}
