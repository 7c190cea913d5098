#include "release_files.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace hostile {
namespace fs = std::filesystem;

std::optional<std::pair<std::size_t, std::size_t>> range_of(const Request& request) {
  std::string head = request.head;
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  auto at = head.find("\r\nrange: bytes=");
  if (at == std::string::npos) return std::nullopt;
  std::size_t first = 0, last = 0;
  if (std::sscanf(head.c_str() + at + 15, "%zu-%zu", &first, &last) != 2 || last < first) return std::nullopt;
  return std::pair(first, last);
}

Server::Behaviour files_of(fs::path data, bool ranges, Spoil spoil) {
  return [data = std::move(data), ranges, spoil = std::move(spoil)](Peer& p) {
    const std::string& path = p.request().path;
    fs::path file;
    if (path == "/releases/macos-arm64.json")
      file = data / "releases/macos-arm64.json";
    else if (path.starts_with("/releases/") && path.ends_with(".bin"))
      file = data / "artifacts" / path.substr(10, path.size() - 14);
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return (void)p.send(answer(404, ""));
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string bytes = read.str();
    if (spoil && !spoil(p, path, bytes)) return;
    auto range = ranges ? range_of(p.request()) : std::nullopt;
    if (!range || range->second >= bytes.size()) return (void)p.send(answer(200, bytes));
    p.send(answer(206, bytes.substr(range->first, range->second - range->first + 1),
                  "Content-Range: bytes " + std::to_string(range->first) + "-" + std::to_string(range->second) + "/" +
                      std::to_string(bytes.size()) + "\r\n"));
  };
}

}  // namespace hostile
