#pragma once
// Sign-in through the player's browser and the ticket calls: everything the jobs need.
#include "browser/exchange.hpp"    // exchange, revoke
#include "browser/login.hpp"       // login, Cancel
#include "browser/respond.hpp"     // respond
#include "browser/secret.hpp"      // secret, challenge
#include "browser/signin_url.hpp"  // signin_url
