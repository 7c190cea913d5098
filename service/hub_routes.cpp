// World status and news, as checked and kept by HubDocuments.
#include "service/http_answers.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"

namespace service {
namespace {

// Answers 503 only while no good text has been seen; after a bad edit the earlier text still goes
// out with 200.
void serve_document(HubDocument& document, httplib::Response& res) {
  auto text = document.current();
  if (!text) return empty_answer(res, 503);
  json_answer(res, 200, *text);
}

}  // namespace

// The handlers keep a reference to state, so it must outlive them.
void add_hub_routes(httplib::Server& server, ServiceState& state) {
  server.Get("/status", [&state](const httplib::Request&, httplib::Response& res) {
    serve_document(state.hub.status, res);
  });
  server.Get("/news", [&state](const httplib::Request&, httplib::Response& res) {
    serve_document(state.hub.news, res);
  });
}

}  // namespace service
