// What the program tells the PC about the course of the session, so that a front end can take the
// picture's last steps back: where the command loops wait, and where a command has done its work.
#pragma once

namespace pc {

// Called by the two command loops just before they read the key of the next command: line, the
// line-mode loop (else circle mode); pending, a first point or centre is pending. The line-mode loop
// with no point pending is a plain rest: all that the program holds lies in its globals and the PC,
// as at its first command, so that a front end may put back a state saved at such a rest. A step
// begins where the loop last rested with no point pending.
void rest(bool line, bool pending);

// Called by a command of the loops once it has done its work on the picture: a line, a circle, a
// fill, a freehand stroke, a text entry, a paste, a picture load, a cleared screen. A command that is
// refused or cancelled does not call it; one that happened to change nothing does.
void stepped();

}  // namespace pc
