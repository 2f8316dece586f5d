// Whether the desktop asks its programs for less motion, read as GNOME's own programs read
// it: the GSettings key enable-animations of org.gnome.desktop.interface (false: less
// motion), through GIO.
//
// GIO is loaded when this is first asked, not linked: a link would load it, and set up its
// types, at every start of the program (about a millisecond before main), while the answer
// is wanted only once the first picture is on the screen. Where there is no GIO, no such
// schema or key, or no desktop session to ask (neither a session bus nor a
// GSETTINGS_BACKEND: GIO would then start a bus of its own for the question), the
// answer is Unknown and nothing else happens.
#pragma once

#include <string>

namespace qf {

enum class DesktopMotion { Unknown, Full, Less };

// Asks the desktop (once per call: a few milliseconds the first time, GIO's loading
// among them). `why`, where given, gets the reason of an Unknown answer, for the log.
DesktopMotion desktopMotion(std::string* why = nullptr);

} // namespace qf
