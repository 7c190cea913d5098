/*
 * Opens the SQLite file of accounts, codes and tickets after making its surroundings private. The
 * order matters: the folder first, then the database file, then side files left from earlier, and
 * only then SQLite. A step that fails ends the opening with a message, so the caller gets a
 * connection only once the tables are in place.
 */
#include "service/players_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace service {
namespace {

namespace fs = std::filesystem;

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " username TEXT PRIMARY KEY, n INTEGER NOT NULL, r INTEGER NOT NULL, p INTEGER NOT NULL,"
    " salt TEXT NOT NULL, hash TEXT NOT NULL);"
    // Codes and tickets are kept by their SHA-256: a copy of the file signs nobody in.
    "CREATE TABLE IF NOT EXISTS codes ("
    " digest TEXT PRIMARY KEY, username TEXT NOT NULL, port INTEGER NOT NULL, challenge TEXT NOT NULL,"
    " expires INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS tickets ("
    " digest TEXT PRIMARY KEY, username TEXT NOT NULL, expires INTEGER NOT NULL,"
    " revoked INTEGER NOT NULL DEFAULT 0);";

// Reads errno, so call it straight after the call that failed.
std::string failure(const fs::path& path, const char* what) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

Result<sql::Connection, std::string> open_players_database(const fs::path& file) {
  const fs::path folder = file.parent_path();
  // Creates just the last folder of the path; the one above it must exist already.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(failure(folder, "cannot create"));
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder is refused too.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(folder.string() + " is not a folder");
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return fail(failure(folder, "cannot protect"));

  // SQLite gives its -wal and -shm files the mode of the database file, so that one is made
  // private before SQLite first opens it.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(failure(file, "cannot open"));
  bool is_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The descriptor is closed before SQLite opens the file, since closing it later would drop the
  // POSIX locks this process holds on it.
  bool is_private = is_file && ((st.st_mode & 0777) == 0600 || ::fchmod(fd, 0600) == 0);
  ::close(fd);
  if (!is_private) return fail(file.string() + " is not a private regular file");
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = file.string() + suffix;
    if (::lstat(side.c_str(), &st) == 0 && (st.st_mode & 0777) != 0600 && ::chmod(side.c_str(), 0600) != 0)
      return fail(failure(side, "cannot protect"));
  }

  auto db = [&]() -> Result<sql::Connection, std::string> {
    sql::Connection db = TRY(sql::Connection::open(file));
    // One transaction, so a failure part way leaves no half-made set of tables.
    auto transaction = TRY(sql::WriteTransaction::begin(db));
    TRY(db.exec(schema));
    TRY(transaction.commit());
    return db;
  }();
  if (!db) return fail(file.string() + " is not a players' database (" + db.error() + ")");
  return db;
}

}  // namespace service
