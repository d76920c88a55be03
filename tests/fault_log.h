// The fault library's log of the calls a run made (FAULT_LOG): one line per call, its number,
// its name, its handle and, for open and stat, the file name.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fault_log {

struct Call {
  long number;
  std::string name;
  int handle;
  std::string file;
};

inline std::vector<Call> readLog(const std::filesystem::path& path) {
  std::vector<Call> calls;
  std::ifstream in(path);
  for (Call call; in >> call.number >> call.name >> call.handle >> call.file;) calls.push_back(call);
  return calls;
}

}  // namespace fault_log
