#pragma once
// Why a step of a delta update failed. The delta steps answer in these kinds; the bundle
// module maps them to the player's sentence once (text_of) and decides by them whether the
// whole zip is worth a try (falls_back).
namespace updates::delta {

enum class Error {
  unreachable,      // no answer from the service at all
  session_expired,  // 401 or 403
  missing,          // the service does not have the index, a pack or a patch
  interrupted,      // an answer broke off or stalled; what arrived is kept for the next run
  no_ranges,        // the server (or a cache before it) does not answer ranges as asked
  dearer_than_zip,  // the plan would cost more than the whole zip on this line
  wrong_piece,      // a fetched pack block or patch, fetched again, still not its digest
  bad_index,        // the head or index is not what the manifest's digest or the rules say
  disk,             // the install root cannot be written
};

// The player's sentence for the kind.
const char* text_of(Error error);

// Whether the whole zip may still install the release where the delta path could not.
bool falls_back(Error error);

}  // namespace updates::delta
