// Recording a session: every code the program reads, written as a key script for tintora-replay.
#pragma once
#include <string>

namespace record {

// From now on every code the program reads is written to path as a script that repeats the session,
// after a first comment line of heading, with the Undo and Redo that took effect. False, with a
// reason, when the file cannot be created.
bool start(const std::string& path, const std::string& heading, std::string& error);

// Stops recording and closes the file.
void stop();

// Called once with a sentence for the user when the file stops taking the keys (a full disk, say).
extern void (*trouble)(const std::string& text);

}  // namespace record
