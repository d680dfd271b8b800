// The program's keys in both modes, as the README's table gives them: the first part of the key card
// of every front end (the window's Shift+F1 card, the page's Keys card), before the front end's own.
#pragma once

namespace keycard {

// Lines of at most 76 characters, the first a heading.
inline constexpr const char* programkeys =
    "Key         Line mode                       Circle mode\n"
    "Arrows      move the crosshair              the same\n"
    "Home PgUp   move up-left, up-right          the same\n"
    "End PgDn    move down-left, down-right      the same\n"
    "Enter       first point; then the colour    centre; then a circle\n"
    "            and a line to the crosshair     through the crosshair\n"
    "Esc         drop the point, or ask to exit  drop the centre, or line mode\n"
    "F1  F2      freehand (Esc ends); circles    freehand; back to line mode\n"
    "F3  F4      fill; text entry (Esc ends)     the same\n"
    "F5  F6      save; load a picture NAME.pcs   the same\n"
    "F7  F8      cut; paste a block NAME.cat     the same\n"
    "F9  F10     print (y: grey); clear (asks)   the same\n"
    "s   p       cursor speed; printer setup     the same\n"
    "Colours are 0-15 at the colour prompt; 0 is black and erases.";

}  // namespace keycard
