/*
 * Turns UTF-8 text into single bytes with CR LF line ends, and throws on what Latin-1 cannot hold.
 */
#include "windows_bytes.h"

#include <stdexcept>

namespace windows_bytes {

std::string fromLinux(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == '\n') {
      bytes += "\r\n";
    } else if (byte < 0x80) {
      bytes += utf8[i];
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      // For ü, C3 BC: the low two bits of C3 give C0, BC gives 3C, together FC.
      bytes += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
    } else {
      throw std::invalid_argument("no Latin-1 character in: " + utf8);
    }
  }
  return bytes;
}

}  // namespace windows_bytes
