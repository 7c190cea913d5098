#pragma once
// At a start without arguments: hand over at once to a newer launcher that is installed already.
#include "platform/settings.hpp"
#include "updates/bundles/upgrade.hpp"

namespace updates {

// Starts the installed launcher of the newest cached release (its bundle, else its stand-alone
// executable) when it is newer than this one, or when this is the stand-alone copy of the same
// build and a bundle of it is installed. True when another launcher has been started; the caller
// then ends without a window.
bool delegate(const Settings& settings, const macos::Host& host = macos::Host());

}  // namespace updates
