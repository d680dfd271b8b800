// Where journals are kept between sessions: on the desktop the state folder, $XDG_STATE_HOME/tintora
// (by default ~/.local/state/tintora), one file a session, held with a file lock; in the page the
// browser's IndexedDB, one journal a tab, held with a Web Lock. Each session holds its own journal
// while it runs, so a journal nobody holds was left by a session that did not end cleanly. Exactly
// one store is linked into each program, as front ends are.
#pragma once
#include <array>
#include <ctime>
#include <string>

namespace store {

// Called by the session core at the start of a session: a new journal of its own, held while the
// session runs. False with a sentence for the user when it cannot be made.
bool open(std::string& error);
// Adds text to the end of this session's journal, without making the program wait for the disk (it
// is handed to the system at once and made durable in the background). False with a sentence for the
// user when it could not be written; the session goes on.
bool append(const std::string& text, std::string& error);
// Called at the start of a session brought back, instead of open: the old journal, cut to its first
// keep bytes, becomes this session's own and goes on from there. False with a sentence for the user
// when it cannot (the session core then opens a new one).
bool adopt(const std::string& name, std::size_t keep, std::string& error);
// Cuts this session's journal back to its first size bytes, the rest to be written anew (the keys
// that ended the program, taken back). False with a sentence for the user when it cannot.
bool cut(std::size_t size, std::string& error);
// Called at the session's clean end: its journal goes.
void finish();

// The newest journal that no running session holds, or empty. Its name is for the calls below.
std::string newest();
bool read(const std::string& name, std::string& text, std::string& error);
// The last bytes (at most) of a journal, and its whole size.
bool tail(const std::string& name, std::size_t bytes, std::string& text, std::size_t& size, std::string& error);
void remove(const std::string& name);
// Keeps a journal as a script for tintora-replay, recovered-YYYYMMDD-HHMMSS.script, never over
// another; its new name for the user, or empty when it could not be kept.
std::string setaside(const std::string& name);

// The local time when as YYYYMMDD-HHMMSS, as the names of journals and of those set aside give it.
inline std::string stamp(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  std::array<char, 32> b{};
  std::strftime(b.data(), b.size(), "%Y%m%d-%H%M%S", &tm);
  return b.data();
}

}  // namespace store
