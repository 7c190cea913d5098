/*
 * Runs update jobs to their final event, turns what they sent into values a test can compare, and
 * publishes the releases those jobs fetch. A test usually takes release(), changes the copy, puts
 * in artifacts from the store functions, calls serve() and then job(). The served manifest is one
 * file in the data folder that serve() replaces and release() and manifest() read back, so these
 * see the latest record served. Helpers that cannot set up their data throw, while a job that ends
 * wrongly is reported as a test failure.
 */
#include "job_fixture.hpp"

#include <sys/stat.h>

#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <variant>

#include "dev_paths.hpp"
#include "main/work.hpp"
#include "platform/crypto.hpp"
#include "service/files.hpp"
#include "service/publish.hpp"
#include "service/signing_key.hpp"

namespace jobs_test {

using namespace std::chrono_literals;

// The deadline is on the steady clock, so a change of the wall clock neither shortens nor
// stretches the wait. The last call after the loop means a limit of zero still asks once, and a
// condition met during the final sleep still counts.
bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Polls instead of blocking on the channel, so a job that hangs cannot hold the test past the
// limit. ADD_FAILURE marks the test failed without ending it, and the caller still gets the events
// seen so far for its own messages.
std::vector<updates::Event> drain(channel::Receiver<updates::Event>& events, std::chrono::seconds limit) {
  std::vector<updates::Event> seen;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    auto next = events.try_recv();
    if (auto* event = std::get_if<updates::Event>(&next)) {
      seen.push_back(std::move(*event));
      // The event has been moved out of `next` by now, so the question goes to the copy in `seen`.
      if (updates::is_final(seen.back())) return seen;
    } else if (std::holds_alternative<channel::Disconnected>(next)) {
      ADD_FAILURE() << "the job ended without a final event";
      return seen;
    } else {
      std::this_thread::sleep_for(2ms);
    }
  }
  ADD_FAILURE() << "the job sent no final event in time";
  return seen;
}

std::vector<updates::Event> job(updates::Input input, const Settings& settings) {
  auto events = app::work(std::move(input), settings);
  return drain(events);
}

// Nothing is read until updates::run has returned, so the channel has to hold all the events of
// the job. `sender` lives until the return, which keeps the channel open while drain reads.
std::vector<updates::Event> job(updates::Input input, const Settings& settings, const updates::ExecutablePath& running) {
  auto [sender, receiver] = channel::make<updates::Event>();
  auto outcome = updates::run(std::move(input), sender, settings, running);
  sender.send(outcome ? std::move(*outcome) : updates::Event(updates::Failed{outcome.error()}));
  return drain(receiver);
}

std::vector<std::string> trace(const std::vector<updates::Event>& events) {
  std::vector<std::string> lines;
  // Label of the Progress run being folded, or null when the last event was of another type.
  // Progress A, Progress A, Notice, Progress A gives three lines, because the Notice ends the
  // first run.
  const char* last_label = nullptr;
  for (const auto& event : events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, updates::Progress>) {
            // Compared as text, since equal labels need not share one address. The return leaves
            // the visitor, not trace.
            if (last_label && std::string(last_label) == e.label) return;
            last_label = e.label;
            lines.push_back(std::string("Progress ") + e.label);
            return;
          } else if constexpr (std::is_same_v<E, updates::Failed>) {
            lines.push_back(std::string("Failed ") + e.text);
          } else if constexpr (std::is_same_v<E, updates::Notice>) {
            lines.push_back(std::string("Notice ") + e.text);
          } else if constexpr (std::is_same_v<E, updates::Activate>) {
            lines.push_back("Activate");
          } else if constexpr (std::is_same_v<E, updates::LoggedOut>) {
            lines.push_back("LoggedOut");
          } else if constexpr (std::is_same_v<E, updates::Quit>) {
            lines.push_back("Quit");
          } else {
            // Takes whatever type has no branch above, so a new event type needs its own branch or
            // it will read as "Ready".
            lines.push_back("Ready");
          }
          last_label = nullptr;
        },
        static_cast<const updates::Event::variant&>(event));
  }
  return lines;
}

std::vector<float> fractions(const std::vector<updates::Event>& events, const char* label) {
  std::vector<float> out;
  for (const auto& event : events)
    if (auto* p = std::get_if<updates::Progress>(&event); p && std::string(p->label) == label) out.push_back(p->fraction);
  return out;
}

// The pointer leads into `events`, so the vector must outlive it. Null when there are no events or
// the last is not Ready.
const updates::Ready* ready_of(const std::vector<updates::Event>& events) {
  return events.empty() ? nullptr : std::get_if<updates::Ready>(&events.back());
}

// Writes under another name and renames at the end, so a waiting test never reads a half-written
// record. The tag makes scripts differ in content, and so in hash; it sits in a shell comment and
// must not contain a line break.
std::string handoff_script(const std::string& tag) {
  return "#!/bin/sh\n"
         "# " + tag + "\n"
         "IFS= read -r line\n"
         "printf '%s\\n%s\\n%s\\n' \"$0\" \"$*\" \"$line\" > \"$HOME/handoff.part\"\n"
         "mv \"$HOME/handoff.part\" \"$HOME/handoff\"\n";
}

// 1000 rounds of 10 ms make the ten seconds. A record with fewer than three lines gives nullopt.
std::optional<Handoff> wait_for_handoff(const fs::path& home) {
  for (int i = 0; i < 1000 && !fs::exists(home / "handoff"); ++i) std::this_thread::sleep_for(10ms);
  std::istringstream in(read_text(home / "handoff"));
  Handoff seen;
  if (!std::getline(in, seen.program) || !std::getline(in, seen.arguments) || !std::getline(in, seen.line))
    return std::nullopt;
  return seen;
}

// The port is known once the service member exists, so the origins are filled in here, after the
// member initializers.
JobTest::JobTest() : settings(build_settings()), ticket(ticket_for(service)) {
  settings.service_origin = "https://127.0.0.1:" + std::to_string(service.port());
  settings.signin_origin = settings.service_origin;
}

// Uses the public half of the key serve() signs with, so records a test has served read back too.
service::ReleaseRecord JobTest::release() const {
  auto key = service::load_public_key(dev::release_private);
  auto record = service::read_envelope(manifest(), *key);
  if (!record) throw std::runtime_error("the published release does not read back: " + record.error());
  return *record;
}

void JobTest::serve(const service::ReleaseRecord& release, std::size_t size) {
  auto key = service::load_signing_key(dev::release_private);
  std::string payload = service::payload_text(release);
  auto signature = service::sign(*key, crypto::bytes_of(payload));
  std::string envelope = service::envelope_text(payload, *signature);
  if (size) {
    if (envelope.size() > size) throw std::runtime_error("the envelope is larger than asked for");
    // The padding follows the finished envelope and leaves the signed payload as it was, so the
    // signature still holds. An envelope of 1000 bytes asked to be 8192 gets 7192 spaces.
    envelope.append(size - envelope.size(), ' ');
  }
  if (!service::write_file_atomic(data.root / "releases/macos-arm64.json", envelope))
    throw std::runtime_error("cannot write the manifest");
}

std::string JobTest::manifest() const { return read_text(data.root / "releases/macos-arm64.json"); }

service::Artifact JobTest::store(const fs::path& file) {
  auto stored = service::store_artifact(data.root, file);
  if (!stored) throw std::runtime_error(stored.error());
  return *stored;
}

service::Artifact JobTest::store_text(const std::string& name, const std::string& content) {
  write_text(data.dir / name, content);
  return store(data.dir / name);
}

LauncherBundle JobTest::launcher_bundle(std::uint64_t build, const std::string& executable) {
  // Counts across calls, so two bundles of the same build get different file names and do not
  // overwrite each other.
  static int made = 0;
  const std::string tag = "launcher-" + std::to_string(build) + "-" + std::to_string(++made);
  const fs::path program = data.dir / (tag + ".exe");
  const fs::path icon = data.dir / (tag + ".icns");
  const fs::path app = data.dir / tag / "Quillmere Launcher.app";
  write_text(program, executable);
  ::chmod(program.c_str(), 0755);
  write_text(icon, "icns of build " + std::to_string(build));
  // Stops at the first step that fails, with the tool's output, before a later step works on a
  // missing or partial bundle.
  auto must = [](const Finished& run, const char* what) {
    if (run.status != 0) throw std::runtime_error(std::string(what) + ": " + run.output);
  };
  must(release_tool({"bundle", "launcher", "--executable", program.string(), "--icon", icon.string(), "--build",
                     std::to_string(build), "--out", app.string()}),
       "bundle launcher");
  must(release_tool({"seal", app.string()}), "seal");
  must(release_tool({"zip", app.string(), (data.dir / (tag + ".zip")).string()}), "zip");
  // The executable is taken from the sealed app, not from `program`, so its record describes the
  // file as it went into the zip.
  return {store(data.dir / (tag + ".zip")), store(app / "Contents/MacOS/QuillmereLauncher")};
}

}  // namespace jobs_test
