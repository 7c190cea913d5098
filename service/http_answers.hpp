#pragma once
// Shared pieces of the handlers: answers with their headers, and the bearer check.
#include <string>

#include <httplib.h>

#include "service/sessions.hpp"

namespace service {

void json_answer(httplib::Response& res, int status, const std::string& body);
void html_answer(httplib::Response& res, int status, const std::string& body);
void empty_answer(httplib::Response& res, int status);

// The ticket of "Authorization: Bearer <64 hex>" given exactly once; empty otherwise.
std::string bearer_ticket(const httplib::Request& req);

// True for a valid ticket. Otherwise answers 401 (no ticket, or one never issued) or 403 (one
// that expired or was revoked) or 503 (the database could not tell) and returns false.
bool authorized(Sessions& sessions, const httplib::Request& req, httplib::Response& res);

}  // namespace service
