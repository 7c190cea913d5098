// The signed manifest and the released files, for players holding a valid ticket.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "service/artifact_stream.hpp"
#include "service/files.hpp"
#include "service/http_answers.hpp"
#include "service/release_record.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"

namespace service {

void add_release_routes(httplib::Server& server, ServiceState& state) {
  server.Get(R"(/releases/macos-arm64\.json)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (!authorized(state.sessions, req, res)) return;
    auto envelope = read_file(state.data.manifest(), envelope_limit);
    // The manifest is read again for each request. If that yields nothing the answer is 503, not
    // the 404 that an unknown path gets.
    if (!envelope) return empty_answer(res, 503);
    json_answer(res, 200, *envelope);
  });

  server.Get(R"(/releases/([0-9a-f]{64})\.bin)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (!authorized(state.sessions, req, res)) return;
    // The route pattern lets through exactly 64 lower-case hex digits, so the name put into the
    // path holds no slash or dot.
    int fd = ::open(state.data.artifact(req.matches[1].str()).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // The open descriptor is examined, not the path, so type and size belong to the very file that
    // is streamed. Opening a directory for reading succeeds too, hence the regular-file test.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      return stream_file(req, res, fd, static_cast<std::size_t>(st.st_size), req.matches[1].str());
    if (fd >= 0) ::close(fd);
    empty_answer(res, 404);
  });

  // Nothing else under /releases/ exists, but only ticket holders learn that.
  server.Get(R"(/releases/.*)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (authorized(state.sessions, req, res)) empty_answer(res, 404);
  });
}

}  // namespace service
