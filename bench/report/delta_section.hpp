#pragma once
// The delta section of the report: game updates through the bundle index against the
// development service, each next to the whole-zip update of the same release in the same run,
// with the bytes fetched as the service counted them.
#include <filesystem>

namespace bench {

void report_delta(const std::filesystem::path& work);

}  // namespace bench
