#include "updates/start.hpp"

#include "platform/os/process.hpp"
#include "texts.hpp"

namespace updates {
namespace {

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

Result<void> start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const quillmere::wire::GameTicket& ticket) {
  // A child that has gone must turn the write into an error, not end this process. Children
  // start with the default disposition again.
  os::ignore_sigpipe();
  if (program.empty() || holds_nul(program.native())) return fail(texts::could_not_start);
  for (const auto& argument : arguments)
    if (holds_nul(argument)) return fail(texts::could_not_start);
  auto child = os::start_with_input(program.native(), arguments);
  if (!child) return fail(texts::could_not_start);
  auto sent = quillmere::wire::send(child->input.get(), ticket);
  child->input.reset();  // the child sees the end of its input after the line
  if (!sent) return fail(texts::could_not_transfer);
  return {};
}

}  // namespace updates
