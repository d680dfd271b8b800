// A session as an animation: the screen at the points a front end chooses, as the monitor showed it
// (the picture of the monitor, host/display.h, at any width in its 4:3 shape), written to an animated
// GIF (giflib) or WebP (libwebp's animation encoder) as the frames come, the last one held.
#pragma once
#include <cstdint>
#include <string>

namespace timelapse {

constexpr int STEPMS = 250;   // how long each frame shows
constexpr int HOLDMS = 3000;  // and the last

// Starts an animation of width x width * 3 / 4 pixels at path, a GIF or a WebP by its name's ending
// (.gif, .webp), written through a temporary renamed into place at the end. False with a reason.
bool open(const std::string& path, int width, std::string& error);
// Adds the 640 x 350 colour indexes of the screen as the next frame. A GIF's frame holds only the
// part that changed, each in 256 colours at most, as the picture of the monitor almost always has;
// past that the rarest colours of the frame are shown as the nearest of the others.
void frame(const std::uint8_t* screen);
// How many frames were added.
int frames();
// Ends the animation, the last frame held. False with a reason when any of it could not be written.
bool close(std::string& error);

}  // namespace timelapse
