// The client against the real development service: a signed-in player's manifest verifies, its
// files download and install, and a revoked ticket is a session that has expired.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/crypto.hpp"
#include "platform/settings.hpp"
#include "support/service_fixture.hpp"
#include "texts.hpp"
#include "updates/artifact.hpp"
#include "updates/client.hpp"
#include "jobs/job.hpp"
#include "updates/manifest.hpp"

namespace {

// Gives nullptr for a success, so EXPECT_STREQ against an expected text fails cleanly without
// reading an error that is not there.
template <typename T>
const char* error_of(const Result<T>& r) {
  return r ? nullptr : r.error();
}

TEST(DevService, ManifestVerifiesAndItsFilesInstall) {
  DataFolder data;
  // Declared after `data`, so the service is destroyed before the folder it was given.
  Service service(data.root);
  const std::string ticket = ticket_for(service);
  ASSERT_EQ(ticket.size(), 64u);

  Settings settings = build_settings();
  // The port is only known once the service exists, so the origin is set here, before the client
  // is created from these settings.
  settings.service_origin = "https://127.0.0.1:" + std::to_string(service.port());
  auto client = net::ServiceClient::create(settings);
  ASSERT_TRUE(client.has_value());

  auto bytes = updates::fetch_manifest(*client, ticket);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  auto release = updates::verify(*bytes, settings);
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(release->revision, 3u);
  ASSERT_TRUE(release->mac_game.has_value());

  // `progress` is never read; the binding keeps both halves of the channel alive until the test
  // ends.
  auto [events, progress] = channel::make<updates::Event>();
  auto bundle = updates::download(release->mac_game->bundle, *client, ticket, events, texts::label_downloading_quillmere);
  ASSERT_TRUE(bundle.has_value()) << bundle.error();
  EXPECT_EQ(crypto::sha256_hex(*bundle), release->mac_game->bundle.sha256);

  TempDir root;
  auto installed = updates::install(release->launcher, root.path(), *client, ticket, events);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_TRUE(updates::intact(release->launcher, *installed));
  struct stat st {};
  ASSERT_EQ(::stat(installed->c_str(), &st), 0);
  // The mask keeps the permission, set-id and sticky bits and drops the file type, so the mode
  // must be exactly owner-only, with execute.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // A well-formed digest that names no file of the release.
  updates::Artifact unknown{std::string(64, '0'), 10};
  EXPECT_STREQ(error_of(updates::download(unknown, *client, ticket, events, "l")), texts::release_unavailable);

  // Comes last because every request above needs the ticket to be valid.
  ASSERT_EQ(https(service.url("/api/auth/revoke"), {bearer(ticket)}, "").status, 204);
  EXPECT_STREQ(error_of(updates::fetch_manifest(*client, ticket)), texts::session_expired_sign_in);
}

}  // namespace
