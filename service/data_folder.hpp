#pragma once
// What the service serves, in one folder:
//   releases/macos-arm64.json   the signed manifest envelope
//   artifacts/<sha256>          every released file, named by its digest
//   status.json, news.json      the hub documents, read again whenever they change
//   players/players.sqlite      accounts, one-time codes and tickets (folder 0700, files 0600)
//   accounts.json               accounts of earlier versions, imported once into the database
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "service/signing_key.hpp"

namespace service {

struct DataFolder {
  std::filesystem::path root;

  std::filesystem::path manifest() const { return root / "releases" / "macos-arm64.json"; }
  std::filesystem::path artifacts() const { return root / "artifacts"; }
  std::filesystem::path artifact(std::string_view sha256) const { return artifacts() / std::string(sha256); }
  std::filesystem::path status() const { return root / "status.json"; }
  std::filesystem::path news() const { return root / "news.json"; }
  std::filesystem::path players() const { return root / "players" / "players.sqlite"; }
  std::filesystem::path accounts() const { return root / "accounts.json"; }
  std::filesystem::path imported_accounts() const { return root / "players" / "accounts.json.imported"; }
};

// Whether the service holds the artifacts itself, or another server (a CDN, a web server with
// a copy of artifacts/) serves them and the service only the manifest and sign-in.
enum class Artifacts { here, elsewhere };

// Succeeds when the folder holds everything the service serves: a manifest that verifies with the
// release key, the hub documents, and (when they are here) every artifact the manifest names at
// its size, with what its bundle index names. Otherwise a message naming the first problem.
Result<void, std::string> check_data_folder(const DataFolder& folder, const PublicKey& release_key,
                                            Artifacts artifacts = Artifacts::here);

}  // namespace service
