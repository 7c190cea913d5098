/*
 * Points HOME at a temporary folder while the value lives, then puts the earlier HOME back or
 * unsets it if there was none.
 */
#include "support/temp_home.hpp"

#include <stdlib.h>

TempHome::TempHome() {
  if (const char* old = ::getenv("HOME")) previous_ = old;
  ::setenv("HOME", dir_.path().c_str(), 1);
}

TempHome::~TempHome() {
  if (previous_)
    ::setenv("HOME", previous_->c_str(), 1);
  else
    ::unsetenv("HOME");
}

std::filesystem::path TempHome::root() const {
  return dir_.path() / "Library/Application Support/Quillmere/installed/macos-arm64";
}
