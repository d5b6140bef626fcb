#pragma once

#include <functional>

#include <QString>

#include "cli/ArgParser.h"

// Logging in from veltroctl: the start-up settings with their recovery, then the login
// sequence with a given user name and password or with the remembered credentials.
namespace Cli {

struct LoginFlags {
  QString user;  // empty: log in with the remembered credentials
  bool passwordStdin = false;
  bool remember = false;  // tick the remember-password box
  bool forget = false;    // untick it
};

// Takes --user NAME, --password-stdin, --remember and --forget off the arguments.
LoginFlags takeLoginFlags(ArgParser& parser);
// The part of a usage line for those flags.
inline constexpr const char* kLoginUsage = "[--user NAME [--password-stdin]] [--remember|--forget]";
// Their help lines.
inline constexpr const char* kLoginOptions =
    "--user NAME\tlog in as NAME (without it: the remembered credentials)\n"
    "--password-stdin\tread the password from the first line of stdin (else $VELTRO_PASSWORD or a prompt)\n"
    "--remember\tremember the login for later commands and the window client\n"
    "--forget\tno longer use the remembered login";

// Logs in. The password for --user comes from --password-stdin (one line), $VELTRO_PASSWORD or
// a prompt without echo. The remember-password box starts as the settings left it, like the
// window's. Returns Exit::Success once the session is logged in, else the status to exit with
// (what went wrong has been printed). Banners go to stdout only when showBanners is set.
int logIn(const LoginFlags& flags, bool showBanners);

// Ends a logged-in session as closing the client does.
void logOut();

// Logs in, runs work, logs out; the status is work's, or the login's when it failed.
int inSession(const LoginFlags& flags, bool showBanners, const std::function<int()>& work);

}  // namespace Cli
