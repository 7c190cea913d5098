/*
 * Writes and reads property lists through libplist's C interface, where the care lies in who frees
 * what.
 */
#include "service/info_plist.hpp"

#include <cstdlib>
#include <memory>

#include <plist/plist.h>

#include "service/files.hpp"

namespace service {

std::optional<std::string> info_plist_xml(const PlistStrings& values) {
  std::unique_ptr<void, decltype(&plist_free)> dict(plist_new_dict(), plist_free);
  if (!dict) return std::nullopt;
  // The dictionary takes over each new string, so freeing the dictionary frees them too.
  for (const auto& [key, value] : values) plist_dict_set_item(dict.get(), key.c_str(), plist_new_string(value.c_str()));
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(dict.get(), &xml, &length);
  if (!xml) return std::nullopt;
  std::string out(xml, length);
  plist_to_xml_free(xml);
  return out;
}

std::optional<std::string> info_plist_string(const std::filesystem::path& plist, const std::string& key) {
  auto bytes = read_file(plist, 1u << 20);
  if (!bytes) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
  if (!root) return std::nullopt;
  std::optional<std::string> out;
  // The item still belongs to root, so only root is freed; a root that is not a dictionary counts
  // as a missing key.
  plist_t item = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, key.c_str()) : nullptr;
  if (item && plist_get_node_type(item) == PLIST_STRING) {
    char* value = nullptr;
    plist_get_string_val(item, &value);
    if (value) out = value;
    // libplist hands out a copy that the caller must free; free accepts null.
    std::free(value);
  }
  plist_free(root);
  return out;
}

}  // namespace service
