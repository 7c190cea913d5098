/*
 * Offers the whole tool as one function over a list of arguments, with its usage text beside it,
 * so that a program's main has only to pass its arguments on and return the status.
 */
#pragma once
// quillmere-release: keys, bundles, seals, zips, releases and accounts for the development service.
#include <span>
#include <string>

namespace service {

// Printed on stdout when help is asked for and on stderr after wrong arguments. It is kept by
// hand: a change to the options a command passes to read_options, or to the default lifetime, has
// to be repeated here.
inline constexpr const char* release_usage =
    "usage: quillmere-release keys DIR\n"
    "       quillmere-release bundle game --executable FILE --icon FILE --version TEXT --out APP [--bundle-id ID]\n"
    "       quillmere-release bundle launcher --executable FILE --icon FILE --build N --out APP [--bundle-id ID]\n"
    "       quillmere-release seal APP [--key PEM]\n"
    "       quillmere-release zip APP OUT.zip\n"
    "       quillmere-release publish --data DIR --game-bundle APP --launcher FILE [--launcher-bundle APP]\n"
    "                                 --version TEXT --revision N --launcher-build N [--key PEM]\n"
    "                                 [--allow-rollback]   (publish a lower revision or launcher build)\n"
    "                                 [--index yes|no]   (the bundle index of delta updates; default yes)\n"
    "                                 [--lifetime-days N]   (the manifest expires N days on; default 14)\n"
    "       quillmere-release refresh --data DIR [--key PEM] [--lifetime-days N]\n"
    "                                 (signs the published manifest again, expiring N days on; default 14)\n"
    "       quillmere-release account DATA USERNAME   (the password is read as one line from stdin)\n"
    "       quillmere-release --help\n";

// Runs one command (args without the program name); the exit status.
int run_release_tool(std::span<const std::string> args);

}  // namespace service
