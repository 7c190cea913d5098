/*
 * Checks the one-line JSON form in which a username and ticket travel over a file descriptor, the
 * character rules for both, and the reading of digest-and-size records. For receiving, Input fills
 * a pipe with known bytes, receive takes one line from it, and rest shows what was left unread.
 * For sending, the tests write to a pipe and compare the raw bytes or hand them back to receive.
 * Failures are told apart by kind, and io failures by their errno value too. The record test works
 * on parsed JSON with no pipe involved.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "quillmere/wire/artifact_record.hpp"
#include "quillmere/wire/wire.hpp"

namespace {

using quillmere::wire::Error;
using quillmere::wire::GameTicket;
namespace wire = quillmere::wire;

// Sixty-four hex digits, the form ticket_ok takes. receive does not ask for that form: the records
// below pass with the ticket "t".
const std::string kTicket(64, 'a');

// A pipe already holding `input`, its writing end closed: what a child sees on standard input.
class Input {
 public:
  // All the input is written before anything reads, so it must fit in the pipe's buffer or the
  // write would block. The longest here is 1025 + 5 = 1030 bytes.
  explicit Input(const std::string& input) {
    int fds[2];
    if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
    read_ = fds[0];
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
  }
  // The object owns the reading end and fd() only lends it, so a test must not close it.
  ~Input() { ::close(read_); }
  int fd() const { return read_; }
  // Reads until end of input, which comes because the writing end is already closed. The bytes are
  // used up, so a second call returns nothing.
  std::string rest() const {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(read_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int read_ = -1;
};

// A ticket line of exactly `total` bytes including its "\n", padded inside the username.
std::string line_of(std::size_t total) {
  std::string head = R"({"username":")";
  std::string tail = R"(","ticket":")" + kTicket + "\"}\n";
  // The fixed parts take 13 + 79 = 92 bytes, so a total of 1024 leaves 932 for the name. A total
  // below 92 would wrap the unsigned subtraction.
  return head + std::string(total - head.size() - tail.size(), 'u') + tail;
}

TEST(WireReceive, LimitCountsTheLineFeed) {
  std::string at_limit = line_of(1024);
  ASSERT_EQ(at_limit.size(), 1024u);
  Input fits(at_limit + "after");
  auto ticket = wire::receive(fits.fd(), 1024);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->username, std::string(1024 - 13 - 79, 'u'));
  EXPECT_EQ(ticket->ticket, kTicket);
  EXPECT_EQ(fits.rest(), "after");

  std::string over = line_of(1025);
  Input too_long(over + "after");
  // The first 1024 bytes hold no line feed, so receive gives up there. The 1025th byte, the line
  // feed itself, stays in the pipe ahead of "after".
  auto refused = wire::receive(too_long.fd(), 1024);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Error::Kind::end_of_input);
  EXPECT_EQ(too_long.rest(), over.substr(1024) + "after");
}

TEST(WireReceive, StopsAtTheFirstLine) {
  GameTicket first{"first", kTicket};
  Input two(wire::to_json(first) + "\n" + R"({"username":"second","ticket":"x"})" + "\n");
  auto got = wire::receive(two.fd(), 1024);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, first);
  EXPECT_EQ(two.rest(), R"({"username":"second","ticket":"x"})" "\n");
}

TEST(WireReceive, Records) {
  struct Case {
    const char* input;
    bool ok;
    Error::Kind kind;
  };
  // Unknown keys and white space around the object are accepted, but a repeated key is not. A
  // complete object without its line feed counts as end of input, not as bad JSON.
  const Case cases[] = {
      {R"({"ticket":"t","username":"u"})" "\n", true, {}},
      {R"({"username":"u","extra":[1,{"a":2}],"ticket":"t"})" "\n", true, {}},
      {" \t{\"username\":\"u\",\"ticket\":\"t\"}  \r\n", true, {}},
      {R"({"username":"u","ticket":"t"})", false, Error::Kind::end_of_input},
      {"", false, Error::Kind::end_of_input},
      {"\n", false, Error::Kind::json},
      {R"({"username":"u"})" "\n", false, Error::Kind::json},
      {R"({"username":"u","ticket":5})" "\n", false, Error::Kind::json},
      {R"({"username":null,"ticket":"t"})" "\n", false, Error::Kind::json},
      {R"({"username":"u","ticket":"t","username":"v"})" "\n", false, Error::Kind::json},
      {R"(["u","t"])" "\n", false, Error::Kind::json},
      {R"({"username":"u","ticket":"t"} x)" "\n", false, Error::Kind::json},
  };
  for (const auto& c : cases) {
    Input in(c.input);
    auto got = wire::receive(in.fd(), 1024);
    EXPECT_EQ(got.has_value(), c.ok) << c.input;
    if (got) {
      EXPECT_EQ(*got, (GameTicket{"u", "t"})) << c.input;
    } else if (!c.ok) {
      // The kind is compared only where a refusal was expected; in the accepted cases it is just a
      // filler.
      EXPECT_EQ(got.error().kind, c.kind) << c.input;
    }
  }
}

TEST(WireReceive, ReaderErrorIsIo) {
  auto got = wire::receive(-1, 1024);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, Error::Kind::io);
  EXPECT_EQ(got.error().code, EBADF);
}

TEST(WireSend, ExactCompactLineThatReadsBack) {
  GameTicket quoted{"Mer\"lin\\", kTicket};
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_TRUE(wire::send(fds[1], quoted));
  ::close(fds[1]);
  char buf[256];
  // One read is enough: the line is 92 + 10 = 102 bytes, with the name escaped to 10, and was
  // written in full before the read.
  ssize_t n = ::read(fds[0], buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)),
            R"({"username":"Mer\"lin\\","ticket":")" + kTicket + "\"}\n");
  ::close(fds[0]);

  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_TRUE(wire::send(fds[1], quoted));
  ::close(fds[1]);
  auto back = wire::receive(fds[0], 1024);
  ::close(fds[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, quoted);
}

TEST(WireSend, ClosedReaderIsIoError) {
  // Writing to a pipe with no reader raises SIGPIPE, which by default ends the process. Ignored,
  // it lets the write fail with EPIPE instead.
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  auto sent = wire::send(fds[1], GameTicket{"u", kTicket});
  ::close(fds[1]);
  // Restored before the assertions, since a failed ASSERT returns from the test at once.
  std::signal(SIGPIPE, previous);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, Error::Kind::io);
  EXPECT_EQ(sent.error().code, EPIPE);
}

TEST(WireJson, ControlCharactersUseStandardEscapes) {
  // A raw line feed in a name would end the line early, so it must be escaped. The slash needs no
  // escape and stays as it is.
  EXPECT_EQ(wire::to_json({"a\nb\x01", "t/"}), R"({"username":"a\nb\u0001","ticket":"t/"})");
}

TEST(WireNames, UsernameOk) {
  const std::pair<std::string, bool> cases[] = {
      {"a", true},
      {"Abc_123_xyz_ABC_7890", true},  // 20
      {"", false},
      {"Abc_123_xyz_ABC_78901", false},  // 21
      {"two words", false},
      {"hy-phen", false},
      {"Jos\xC3\xA9", false},
      {"dot.", false},
      {std::string("nul\0", 4), false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(wire::username_ok(name), ok) << name;
}

TEST(WireNames, TicketOk) {
  // Either letter case and digits, 32 + 16 + 16 = 64 in all. The "z" case below keeps that length,
  // so only the letter can be at fault.
  std::string mixed = std::string(32, 'A') + std::string(16, 'f') + std::string(16, '9');
  EXPECT_TRUE(wire::ticket_ok(mixed));
  EXPECT_FALSE(wire::ticket_ok(mixed.substr(1)));
  EXPECT_FALSE(wire::ticket_ok(mixed + "0"));
  EXPECT_FALSE(wire::ticket_ok("z" + mixed.substr(1)));
  EXPECT_FALSE(wire::ticket_ok(""));
}

// Every reader of a stored file's record (the manifest, the bundle index and its head, the
// service's delta history) takes and refuses the same ones.
TEST(WireArtifact, RecordsWithinTheirRulesOnly) {
  const std::string lower(64, 'e'), upper(64, 'E');
  struct Case {
    const char* name;
    std::string json;
    hex::Case letters;
    bool taken;
  };
  const Case cases[] = {
      {"smallest", R"({"sha256":")" + lower + R"(","size":1})", hex::Case::lower, true},
      {"at the limit", R"({"sha256":")" + lower + R"(","size":1000})", hex::Case::lower, true},
      {"other keys are the caller's", R"({"base":"x","sha256":")" + lower + R"(","size":5})", hex::Case::lower, true},
      {"upper case where any case goes", R"({"sha256":")" + upper + R"(","size":5})", hex::Case::any, true},
      {"upper case where lower is asked", R"({"sha256":")" + upper + R"(","size":5})", hex::Case::lower, false},
      {"empty", R"({"sha256":")" + lower + R"(","size":0})", hex::Case::lower, false},
      {"past the limit", R"({"sha256":")" + lower + R"(","size":1001})", hex::Case::lower, false},
      {"63 digits", R"({"sha256":")" + lower.substr(1) + R"(","size":5})", hex::Case::lower, false},
      {"65 digits", R"({"sha256":")" + lower + R"(e","size":5})", hex::Case::lower, false},
      {"a path for a digest", R"({"sha256":"../../../../etc/passwd","size":5})", hex::Case::any, false},
      {"size as text", R"({"sha256":")" + lower + R"(","size":"5"})", hex::Case::lower, false},
      {"negative size", R"({"sha256":")" + lower + R"(","size":-5})", hex::Case::lower, false},
      {"no size", R"({"sha256":")" + lower + R"("})", hex::Case::lower, false},
      {"no digest", R"({"size":5})", hex::Case::lower, false},
      {"not an object", R"([")" + lower + R"(",5])", hex::Case::lower, false},
  };
  for (const Case& c : cases) {
    auto value = json::parse(c.json);
    ASSERT_TRUE(value) << c.name;
    // Sizes from 1 to 1000 pass here; 0 and 1001 are refused.
    auto record = wire::read_artifact(*value, 1000, c.letters);
    EXPECT_EQ(record.has_value(), c.taken) << c.name;
    if (record) {  // written back as the stored files hold it, keys in this order
      EXPECT_EQ(json::write(wire::artifact_json(*record)),
                R"({"sha256":")" + record->sha256 + R"(","size":)" + std::to_string(record->size) + "}")
          << c.name;
    }
  }
}

}  // namespace
