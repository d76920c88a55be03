// velt-bench: the converter side by side with plain programs over the same files, every figure
// of the performance targets shown against its target, "met" or "not met".
//
//   velt-bench CONVERTER WORKDIR [--tmpfs DIR] [--mib N] [--runs R] [--scaling]
//
// Each figure is measured on two archives of about N MiB (default 256) of old files,
// proportioned as a real one: the project's sample set and random records (archives.h). Each
// ratio is the median of R rounds (default 21) in which the converter and what it is measured
// against run in turn, so that other work on the machine hits both alike; the load average is
// shown beside it. In the tmpfs DIR (default /dev/shm/velt-bench):
//   - the conversion against `cp` of the nine old files (three such medians), and on the disk in
//     WORKDIR against `dd bs=64K conv=fsync` of each (the converter flushes every new file);
//   - `--check` before a conversion against `cat` of the old files, and in a converted folder
//     against `cat` of the old and the new files; `--verify` against the same `cat`;
//   - a second run over the complete output of a first, with and without `--overwrite`, against
//     that first run; `--export` against the conversion that made its new files;
//   - the peak resident memory of every mode at 16 MiB and at N MiB (1 GiB with --scaling).
// --scaling: the time per MiB of a conversion at 1 GiB against that at 64 MiB.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archives.h"
#include "figures.h"
#include "modes.h"
#include "widening_copy.h"

namespace bench {
namespace {

struct Options {
  std::string converter;
  fs::path workdir;
  fs::path tmpfs = "/dev/shm/velt-bench";
  double mib = 256;
  int runs = 21;
  bool scaling = false;
};

std::vector<std::string> oldAndNewNames() {
  std::vector<std::string> names = oldNames();
  for (const std::string& name : newNames()) names.push_back(name);
  return names;
}

void conversionAgainstCopies(const Options& options, const fs::path& archive, const std::string& set) {
  std::vector<double> ratios;
  for (int medianNumber = 1; medianNumber <= 3; ++medianNumber) {
    const Pairs pairs = pairwise(options.runs, firstRun(options.converter, archive), copy(archive));
    showPairs(set + ": conversion in the tmpfs against cp, median " + std::to_string(medianNumber) + " of 3",
              "conversion", "cp", pairs, 1.12);
    ratios.insert(ratios.end(), pairs.ratios.begin(), pairs.ratios.end());
  }
  atMost(set + ": conversion in the tmpfs against cp, all rounds, ratio", median(ratios), 1.10);
  const Pairs floor = pairwise(options.runs, wideningCopy(options.converter, archive), copy(archive));
  std::printf("    (a copy through user space that writes as many bytes as the conversion, against cp: ratio %.2f;\n"
              "     the floor of any converter built on read and write calls on this host)\n",
              floor.ratio());
}

void modesAgainstCat(const Options& options, const fs::path& archive, const std::string& set) {
  const std::string& converter = options.converter;
  clearOutputs(archive);
  showPairs(set + ": --check before a conversion against cat of the old files", "--check", "cat",
            pairwise(options.runs, run(converter, archive, {"--check"}), cat(archive, oldNames())), 1.2);
  firstRun(converter, archive)();
  const Side catAll = cat(archive, oldAndNewNames());
  showPairs(set + ": --check in a converted folder against cat of the old and new files", "--check", "cat",
            pairwise(options.runs, run(converter, archive, {"--check"}), catAll), 1.3);
  showPairs(set + ": --verify against cat of the old and new files", "--verify", "cat",
            pairwise(options.runs, run(converter, archive, {"--verify"}), catAll), 1.3);
}

void runsAgainstFirstRun(const Options& options, const fs::path& archive, const std::string& set) {
  const std::string& converter = options.converter;
  const Side first = firstRun(converter, archive);
  for (const char* overwrite : {"", "--overwrite"}) {
    const std::vector<std::string> given = *overwrite ? std::vector<std::string>{overwrite} : std::vector<std::string>{};
    showPairs(set + ": second run " + (*overwrite ? "with --overwrite " : "") +
                  "over its own complete output against a first run",
              "second run", "first run", pairwise(options.runs, run(converter, archive, given), first, true), 1.9);
  }
  showPairs(set + ": --export against the conversion of the same archive", "--export", "conversion",
            pairwise(options.runs, exportRun(converter, archive), first, true), 2.5);
  clearOutputs(archive);
}

void memory(const Options& options, Shape shape, const std::string& set) {
  const double small = 16, large = options.scaling ? 1024 : options.mib;
  const int runs = std::min(options.runs, 3);
  const fs::path smallArchive = writeArchive(options.tmpfs, "memory-small", small, shape);
  const Peaks atSmall = peaksOf(options.converter, smallArchive, runs);
  fs::remove_all(smallArchive);
  const fs::path largeArchive = writeArchive(options.tmpfs, "memory-large", large, shape);
  const Peaks atLarge = peaksOf(options.converter, largeArchive, runs);
  fs::remove_all(largeArchive);
  std::printf("  %s: peak resident memory at 16 MiB and %.0f MiB, the largest of %d runs, load average %.2f\n",
              set.c_str(), large, runs, loadAverage());
  struct Mode {
    const char* name;
    long Peaks::*peak;
    long limitKiB;
  };
  for (const Mode mode : {Mode{"conversion", &Peaks::conversion, 4096}, Mode{"--check before", &Peaks::checkBefore, 4096},
                          Mode{"--check converted", &Peaks::checkConverted, 4096},
                          Mode{"--verify", &Peaks::verify, 4608}, Mode{"second run", &Peaks::secondRun, 4608},
                          Mode{"second run --overwrite", &Peaks::secondRunOverwrite, 4608},
                          Mode{"--export", &Peaks::exported, 4608}}) {
    const std::string figure = set + ": " + mode.name + " peak resident memory";
    underKiB(figure + " at 16 MiB", atSmall.*mode.peak, mode.limitKiB);
    underKiB(figure + " at " + std::to_string(static_cast<int>(large)) + " MiB", atLarge.*mode.peak, mode.limitKiB);
    atMost(figure + ", large over small", static_cast<double>(atLarge.*mode.peak) / static_cast<double>(atSmall.*mode.peak),
           1.05);
  }
}

void scaling(const Options& options, Shape shape, const std::string& set) {
  const fs::path small = writeArchive(options.tmpfs, "scaling-64", 64, shape);
  const fs::path large = writeArchive(options.tmpfs, "scaling-1024", 1024, shape);
  showPairs(set + ": conversion time per MiB at 1 GiB against at 64 MiB", "per MiB at 1 GiB",
            "per MiB at 64 MiB",
            pairwise(options.runs, perMebibyte(firstRun(options.converter, large), large),
                     perMebibyte(firstRun(options.converter, small), small)),
            1.10);
  const Pairs host = pairwise(options.runs, perMebibyte(copy(large), large), perMebibyte(copy(small), small));
  std::printf("    (cp of the same files, for how the host scales: ratio %.2f)\n", host.ratio());
  fs::remove_all(small);
  fs::remove_all(large);
}

void benchShape(const Options& options, Shape shape) {
  const std::string set = shapeName(shape);
  const fs::path archive = writeArchive(options.tmpfs, "archive", options.mib, shape);
  std::printf("%s, %.0f MiB of old files:\n", set.c_str(), oldMebibytes(archive));
  conversionAgainstCopies(options, archive, set);
  modesAgainstCat(options, archive, set);
  runsAgainstFirstRun(options, archive, set);
  fs::remove_all(archive);
  const fs::path onDisk = writeArchive(options.workdir, "archive", options.mib, shape);
  showPairs(set + ": conversion on the disk against dd bs=64K conv=fsync", "conversion", "dd conv=fsync",
            pairwise(options.runs, firstRun(options.converter, onDisk), flushedCopy(onDisk)), 1.08);
  fs::remove_all(onDisk);
  memory(options, shape, set);
  if (options.scaling) scaling(options, shape, set);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc >= 2 && std::string(argv[1]) == bench::WideningCopyOption) return bench::runWideningCopy(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: velt-bench CONVERTER WORKDIR [--tmpfs DIR] [--mib N] [--runs R] [--scaling]\n");
    return 2;
  }
  bench::Options options;
  options.converter = fs::absolute(argv[1]).string();
  options.workdir = fs::absolute(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--mib" && i + 1 < argc) options.mib = std::atof(argv[++i]);
    else if (option == "--tmpfs" && i + 1 < argc) options.tmpfs = fs::absolute(argv[++i]);
    else if (option == "--runs" && i + 1 < argc) options.runs = std::atoi(argv[++i]);
    else if (option == "--scaling") options.scaling = true;
    else return std::fprintf(stderr, "unknown option %s\n", option.c_str()), 2;
  }
  if (options.runs < 1 || options.mib <= 0) return std::fprintf(stderr, "--runs and --mib must be positive\n"), 2;
  for (const bench::Shape shape : {bench::Shape::Project, bench::Shape::Random}) bench::benchShape(options, shape);
  fs::remove_all(options.tmpfs);
  bench::printSummary();
  return 0;
}
