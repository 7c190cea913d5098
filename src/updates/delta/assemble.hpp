#pragma once
// Writes the new bundle into a fresh folder by its plan: its folders first, then its files on
// several threads (an unchanged one shared with the installed bundle where it can be), each
// checked against its digest as it is finished, links last. Not flushed here: the game's
// install makes the whole stage durable just before its swap, as it does an unpacked zip.
// texts::verification_failed when bytes do not match their digests, texts::check_permissions
// when the disk refuses.
#include <filesystem>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/delta/plan.hpp"

namespace updates::delta {

Result<void> assemble(const quillmere::delta::BundleIndex& index, const Plan& plan, const FetchedStore& store,
                      const std::filesystem::path& app);

}  // namespace updates::delta
