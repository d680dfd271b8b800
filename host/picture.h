// What a front end knows of the picture: the one last saved with F5 or loaded with F6 (or the empty
// screen at the start), whether the picture on the screen differs from it, the title that says so,
// and a picture to load after the title page. The window and the page both follow it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "pc/machine.h"

namespace picture {

using screen = std::array<std::uint8_t, pc::SCREENW * pc::SCREENH>;  // colour indexes, row by row

// Registers to hear from the PC and the session core: a picture saved whole or read is the one on the
// disk, and the picture area (rows 15-335) as it is then, with no overlay on it, is what the screen is
// held against from then on. The journal keeps that picture with its snapshots of the program, so an
// undo or a redo leaves it as it was at the step reached. After the first key the title page is over,
// and a picture asked for with opening is then loaded as F6 loads it (live, not in a run again).
void follow();

bool changed(const screen& now);  // the picture differs from the one saved or loaded last (or the empty start)
std::string whatislost();         // one sentence: the picture, or the changes since it was saved or loaded
// The title for the screen: the picture's name with a mark for changes and the crosshair's position,
// then said (the last trouble) when there is one. ASCII only.
std::string title(const screen& now, const std::string& said);

void opening(const std::string& stem);  // loads the picture of that name after the title page
// Loads it now when the program waits at a command loop with no key waiting, else after the title
// page when that is still up; false when neither (the program is at a prompt or inside a tool).
bool open(const std::string& stem);

}  // namespace picture
