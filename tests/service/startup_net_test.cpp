// Starting the service on a folder that cannot be served: a clear message and a non-zero exit,
// never a crash and never a listening port.
#include <functional>

#include <gtest/gtest.h>

#include "support/service_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the program to its end and gives its exit status and output, so it suits starts that are
// meant to fail. A service that should keep running is held by a Service object instead.
Finished start_service(const std::vector<std::string>& args) { return run_program(QUILLMERE_SERVICE_BIN, args); }

TEST(ServiceStartup, RefusesFoldersItCannotServe) {
  // Each case damages a good folder in one way and names a piece of the message it must lead to,
  // so a refusal for another reason does not pass.
  struct Case {
    const char* why;
    std::function<void(const fs::path& root)> spoil;
    const char* message;
  };
  // The players' database is replaced by 4096 letters, which lack the SQLite header. The account
  // entry is valid JSON but has none of its fields.
  const Case cases[] = {
      {"empty folder", [](const fs::path& root) { fs::remove_all(root); fs::create_directory(root); }, "lacks"},
      {"no folder", [](const fs::path& root) { fs::remove_all(root); }, "does not exist"},
      {"no news", [](const fs::path& root) { fs::remove(root / "news.json"); }, "news.json"},
      {"a players' database that is none",
       [](const fs::path& root) { write_text(root / "players/players.sqlite", std::string(4096, 'x')); },
       "is not a players' database"},
      {"broken accounts", [](const fs::path& root) { write_text(root / "accounts.json", "{\"accounts\":[{}]}"); }, "malformed account"},
      {"a missing artifact",
       [](const fs::path& root) { fs::remove(fs::directory_iterator(root / "artifacts")->path()); }, "is not in"},
      {"a tampered manifest",
       [](const fs::path& root) {
         std::string text = read_text(root / "releases/macos-arm64.json");
         // The new version has the same length and the text stays valid JSON, so only the
         // signature check can object. Should the fixture's version change, find() gives npos and
         // replace() throws, so the case cannot pass over an unchanged manifest.
         text.replace(text.find("0.9.1"), 5, "9.9.9");
         write_text(root / "releases/macos-arm64.json", text);
       },
       "does not verify"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new folder for each case, so that no damage carries over to the next.
    DataFolder data;
    c.spoil(data.root);
    // Port 0 lets the system pick a free port, so a port in use cannot be the cause of the
    // failure.
    Finished run = start_service({"--port", "0", "--data", data.root.string()});
    // Exit status 1 means that the service could not start with what it was given; a command line
    // it cannot accept gives 2, as the next test checks.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("listening"), std::string::npos);
  }
}

TEST(ServiceStartup, RefusesBadCommandLines) {
  DataFolder data;
  // The folder is good, so the arguments alone are at fault: options left out, a port one past
  // 65535, a certificate without its key, an unknown option, and values that are no address, zero
  // or no number.
  const std::vector<std::string> lines[] = {
      {},
      {"--data", data.root.string()},
      {"--port", "65536", "--data", data.root.string()},
      {"--port", "0"},
      {"--port", "0", "--data", data.root.string(), "--cert", "/nonexistent.pem"},
      {"--port", "0", "--data", data.root.string(), "--verbose", "yes"},
      {"--port", "0", "--data", data.root.string(), "--trusted-proxy", "the-proxy"},
      {"--port", "0", "--data", data.root.string(), "--workers", "0"},
      {"--port", "0", "--data", data.root.string(), "--keep-alive", "0"},
      {"--port", "0", "--data", data.root.string(), "--head-deadline", "soon"},
  };
  for (const auto& args : lines) {
    Finished run = start_service(args);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("usage: quillmere-service"), std::string::npos);
  }
  // These last two command lines are well formed and fail only when the named files are used,
  // hence status 1 and not 2.
  Finished bad_key = start_service({"--port", "0", "--data", data.root.string(), "--release-key", "/nonexistent.pem"});
  EXPECT_EQ(bad_key.status, 1) << bad_key.output;
  // Both files exist and can be read, but hold JSON where a certificate and a key are needed.
  Finished bad_cert = start_service({"--port", "0", "--data", data.root.string(), "--cert",
                                     (data.root / "status.json").string(), "--key", (data.root / "news.json").string()});
  EXPECT_EQ(bad_cert.status, 1) << bad_cert.output;
  EXPECT_NE(bad_cert.output.find("cannot be used"), std::string::npos);
}

TEST(ServiceStartup, WithArtifactsElsewhereItStartsWithoutThemButNotWithoutAGoodManifest) {
  DataFolder data;
  fs::remove_all(data.root / "artifacts");
  // The same folder without the option is refused, which shows that the option is what makes the
  // start below possible.
  Finished refused = start_service({"--port", "0", "--data", data.root.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("is not in"), std::string::npos) << refused.output;
  {
    Service service(data.root, {"--artifacts-elsewhere"});
    const std::string ticket = ticket_for(service);
    EXPECT_EQ(https(service.url("/releases/macos-arm64.json"), {bearer(ticket)}).status, 200);
    // The check answers by status alone: 204 with a good ticket, 401 without one.
    EXPECT_EQ(https(service.url("/api/auth/check"), {bearer(ticket)}).status, 204);
    EXPECT_EQ(https(service.url("/api/auth/check")).status, 401);
    // Sent with a valid ticket, so the 404 is about the artifact and not a refusal of the caller.
    EXPECT_EQ(https(service.url("/releases/" + std::string(64, 'a') + ".bin"), {bearer(ticket)}).status, 404);
  }
  // The service above has ended with its block, so the changed manifest is read by a new start.
  // The option lifts only the demand for the artifact files; the signature is still checked.
  std::string text = read_text(data.root / "releases/macos-arm64.json");
  text.replace(text.find("0.9.1"), 5, "9.9.9");
  write_text(data.root / "releases/macos-arm64.json", text);
  Finished tampered = start_service({"--port", "0", "--data", data.root.string(), "--artifacts-elsewhere"});
  EXPECT_EQ(tampered.status, 1);
  EXPECT_NE(tampered.output.find("does not verify"), std::string::npos) << tampered.output;
}

TEST(ServiceStartup, BothToolsAnswerHelpWithTheirUsage) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* usage;
  };
  // The third case asks for help on a command line that lacks --data and would otherwise end with
  // status 2, so help has to win over the check for needed options. The last one expects text from
  // the usage of "publish".
  const Case cases[] = {
      {QUILLMERE_SERVICE_BIN, {"--help"}, "usage: quillmere-service"},
      {QUILLMERE_SERVICE_BIN, {"-h"}, "usage: quillmere-service"},
      {QUILLMERE_SERVICE_BIN, {"--port", "0", "--help"}, "usage: quillmere-service"},
      {QUILLMERE_RELEASE_BIN, {"--help"}, "usage: quillmere-release"},
      {QUILLMERE_RELEASE_BIN, {"publish", "--help"}, "--allow-rollback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Finished run = run_program(c.program, c.args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.usage), std::string::npos) << run.output;
    // The other options come as a name and a value; --help must not be taken for one of those
    // whose value is missing.
    EXPECT_EQ(run.output.find("needs a value"), std::string::npos);
  }
}

TEST(ServiceStartup, RefusesAPortAnotherServiceHolds) {
  DataFolder data;
  Service first(data.root);
  // Bounded, so that a second service that does start ends all the same.
  Finished second = run_program("/usr/bin/timeout", {"10", QUILLMERE_SERVICE_BIN, "--port", std::to_string(first.port()),
                                                     "--data", data.root.string()});
  // timeout passes on the program's own status and gives 124 when it has to stop it, so 1 means
  // that the service itself gave up. Both use the same data folder, and the message checked next
  // shows that the port was the reason.
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("cannot listen"), std::string::npos) << second.output;
}

}  // namespace
