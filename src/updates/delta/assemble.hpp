#pragma once
// Writes the new bundle into a fresh folder by its plan: its folders first, then its files on
// several threads (an unchanged one shared with the installed bundle where it can be), each
// checked against its digest as it is finished, links last. Not flushed here: the game's
// install makes the whole stage durable just before its swap, as it does an unpacked zip.
// Error::wrong_piece when bytes do not match their digests, Error::disk when the disk refuses
// (a full disk included: space is taken before it is written through a mapping).
#include <filesystem>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "updates/delta/errors.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/delta/plan.hpp"

namespace updates::delta {

Result<void, Error> assemble(const quillmere::delta::BundleIndex& index, const Plan& plan, const FetchedStore& store,
                      const std::filesystem::path& app);

}  // namespace updates::delta
