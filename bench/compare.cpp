// velt-bench: the converter side by side with a plain copy of the same old files.
//
//   velt-bench CONVERTER WORKDIR [--mib N] [--runs R] [--step-mib S] [--scaling]
//
// Whole run: an archive of about N MiB (default 512), proportioned as a real one; the converter
// and `dd bs=64K` of the nine old files run alternately, R times each (default 5); medians,
// their ratio and the converter's peak resident memory are printed.
// Per step: for each of the nine files an archive in which only that file is large (S MiB,
// default 128); the converter against dd of that one file (bs=64K for the record files, the
// converter's own 4096-byte blocks for the copied ones).
// --scaling: the converter over archives of 1, 64 and 1024 MiB: time per MiB and peak memory.
// Before every timed run the outputs of the last one are removed and the disk is synced.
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
};

// Alternates the converter and the plain copy of the given old files, runs times each. The
// copy of a file that the converter copies byte for byte uses copiedBlockSize.
Comparison compare(const std::string& converter, const fs::path& directory, const std::vector<std::string>& oldNames,
                   const std::string& blockSize, int runs, const std::string& copiedBlockSize = "") {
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
    for (const auto& name : oldNames) {
      const bool copied = name.find(".QEL") != name.npos || name.find(".KZL") != name.npos ||
                          name.find(".RGS") != name.npos;
      const std::string size = copied && !copiedBlockSize.empty() ? copiedBlockSize : blockSize;
      copyTime +=
          measure(directory, {"dd", "if=" + name, "of=plain-copy/" + name, "bs=" + size, "status=none"}).seconds;
    }
    copyTimes.push_back(copyTime);
  }
  return {median(converterTimes), median(copyTimes), peak};
}

fs::path writeArchive(const fs::path& workdir, const std::string& name, const sample::Sizes& sizes) {
  const fs::path directory = workdir / name;
  fs::remove_all(directory);
  fs::create_directories(directory);
  sample::writeOldFiles(directory, sizes);
  return directory;
}

// An archive with every file nearly empty but one, which holds about mebibytes.
sample::Sizes onlyOneLarge(int which, double mebibytes) {
  sample::Sizes sizes;
  const auto bytes = static_cast<std::uint64_t>(mebibytes * 1024 * 1024);
  const std::uint64_t recordSizes[] = {4, 141, 80, 2, 64, 1, 1, 1, 1};
  std::uint64_t* fields[] = {&sizes.index,   &sizes.entries,    &sizes.notes,    &sizes.free,    &sizes.keywords,
                             &sizes.sources, &sizes.geographic, &sizes.subjects, &sizes.registry};
  for (int i = 0; i < 9; ++i) *fields[i] = i == which ? bytes / recordSizes[i] : 1;
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velt-bench CONVERTER WORKDIR [--mib N] [--runs R] [--step-mib S] [--scaling]\n");
    return 2;
  }
  const std::string converter = fs::absolute(argv[1]).string();
  const fs::path workdir = fs::absolute(argv[2]);
  double mib = 512, stepMib = 128;
  int runs = 5;
  bool scaling = false;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--mib" && i + 1 < argc) mib = std::atof(argv[++i]);
    else if (option == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (option == "--step-mib" && i + 1 < argc) stepMib = std::atof(argv[++i]);
    else if (option == "--scaling") scaling = true;
    else return std::fprintf(stderr, "unknown option %s\n", option.c_str()), 2;
  }

  std::vector<std::string> allNames;
  for (const auto& file : sample::OldFiles) allNames.push_back(file.name);

  const fs::path whole = writeArchive(workdir, "whole", sample::proportionedSizes(mib));
  const Comparison all = compare(converter, whole, allNames, "64K", runs);
  std::printf("Whole run, %.0f MiB of old files, median of %d runs each:\n", totalBytes(whole) / 1048576.0, runs);
  std::printf("  converter %.3f s, plain copy (dd bs=64K) %.3f s, ratio %.2f (target at most 1.50)\n", all.converter,
              all.copy, all.converter / all.copy);
  std::printf("  converter peak resident memory %ld KiB (target under 4096)\n", all.peakKiB);
  // The converter copies four of the files in 4096-byte blocks; the same plain copy with those
  // four at bs=4096 shows how much of the ratio that block size accounts for.
  const Comparison sameBlocks = compare(converter, whole, allNames, "64K", runs, "4096");
  std::printf("  against a plain copy with the converter's block sizes (bs=4096 for the four copied files):\n");
  std::printf("  converter %.3f s, plain copy %.3f s, ratio %.2f\n", sameBlocks.converter, sameBlocks.copy,
              sameBlocks.converter / sameBlocks.copy);
  fs::remove_all(whole);

  std::printf("Per step, only that step's old file large (%.0f MiB):\n", stepMib);
  for (int i = 0; i < 9; ++i) {
    const auto& file = sample::OldFiles[i];
    const bool copied = file.copyNumber != 0;
    const fs::path directory = writeArchive(workdir, "step", onlyOneLarge(i, stepMib));
    const Comparison step = compare(converter, directory, {file.name}, copied ? "4096" : "64K", runs);
    std::printf("  %-13s converter %.3f s, dd bs=%-4s %.3f s, ratio %.2f (target at most %.2f)\n", file.name,
                step.converter, copied ? "4096" : "64K", step.copy, step.converter / step.copy, copied ? 1.2 : 2.0);
    fs::remove_all(directory);
  }

  if (scaling) {
    std::printf("Scaling, the converter alone:\n");
    for (double size : {1.0, 64.0, 1024.0}) {
      const fs::path directory = writeArchive(workdir, "scaling", sample::proportionedSizes(size));
      std::vector<double> times;
      long peak = 0;
      for (int run = 0; run < runs; ++run) {
        clearOutputs(directory, directory / "plain-copy");
        const Measured measured = measure(directory, {converter});
        times.push_back(measured.seconds);
        peak = std::max(peak, measured.peakKiB);
      }
      const double megabytes = totalBytes(directory) / 1048576.0;
      std::printf("  %7.1f MiB: %.3f s, %.2f ms per MiB, peak resident memory %ld KiB\n", megabytes, median(times),
                  1000 * median(times) / megabytes, peak);
      fs::remove_all(directory);
    }
  }
  return 0;
}
