// World status and news, read from their files for every request so they can be edited while the
// service runs. They are served as they are: checking them is the launcher's job.
#include "service/files.hpp"
#include "service/http_answers.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"

namespace service {
namespace {

constexpr std::size_t document_limit = 1u << 20;

void serve_document(const std::filesystem::path& file, httplib::Response& res) {
  auto text = read_file(file, document_limit);
  if (!text) return empty_answer(res, 503);
  json_answer(res, 200, *text);
}

}  // namespace

void add_hub_routes(httplib::Server& server, ServiceState& state) {
  server.Get("/status", [&state](const httplib::Request&, httplib::Response& res) {
    serve_document(state.data.status(), res);
  });
  server.Get("/news", [&state](const httplib::Request&, httplib::Response& res) {
    serve_document(state.data.news(), res);
  });
}

}  // namespace service
