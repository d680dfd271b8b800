// Images of any size placed on the picture area or a block: pixel for pixel, cut at the top left, or
// scaled to fit with the shape they will have on the 4:3 monitor, where an EGA pixel of 640 x 350 is
// 1.37 times as tall as it is wide.
#pragma once
#include "convert/colours.h"
#include "convert/images.h"

namespace convert {

// The monitor's pixel shape: 350 rows fill 3/4 of the height that 640 columns fill across.
constexpr int PIXELTALL = 48;  // a pixel's height to its width is 48 : 35 (1.371)
constexpr int PIXELWIDE = 35;

enum class sizing { automatic, fit, crop };

// Where an image lies in an area: columns x to x + w - 1, rows y to y + h - 1.
struct rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest rectangle in an area of aw x ah pixels that shows an image of w x h square pixels
// in its own shape, centred (the odd pixel to spare at the far end).
rect fitted(int w, int h, int aw, int ah);

// The colours of the image scaled to w x h with a Lanczos filter of three lobes.
rgbimage resample(const rgba& in, int w, int h);

// The colours of the image as they are, pixel for pixel: a pixel less than half opaque is black.
rgbimage colours(const rgba& in);

// The image on an area of aw x ah: fitted and centred, the rest black. where tells the rectangle.
rgbimage fitinto(const rgba& in, int aw, int ah, rect& where);

// What the user chose: how sizes are treated, the dither, and a block's half-size (0: the default).
struct choices {
  sizing how = sizing::automatic;
  dither colour = dither::none;
  int half = 0;
};

// Where the crosshair starts on the screen and how far five moves at the starting speed take it.
constexpr int STARTX = 320, STARTY = 175, REACH = 50;

// The largest half-size whose block still pastes after the paste box has moved REACH pixels in any
// direction from the start: 98.
int defaulthalf();
// The screen rectangle of crosshair places where a block of half-size a can be pasted; empty
// (w or h 0) where it pastes nowhere.
rect pasteplaces(int a);

// The 640 x 350 screen of a picture made from the image. An image of 640 x 350 or 640 x 321 maps
// pixel for pixel unless fit is asked for; crop puts it at the top left of the picture area, cut
// there. note tells what was cut or filled in, empty when nothing was.
image topicture(const rgba& in, const choices& c, std::string& note);

// A block made from the image, of half-size a. An image of the exact size of a block maps pixel for
// pixel unless fit or another half-size is asked for; crop takes the largest block up to the chosen
// half-size that the image fills, centred on it, and a smaller image is centred on the smallest.
image toblock(const rgba& in, const choices& c, int& a, std::string& note);

// The bytes of the picture file (block false) or block file made from the image, as tintora-convert
// writes them and the page makes them from an image the browser decoded.
std::string fileof(const rgba& in, bool block, const choices& c, std::string& note);

}  // namespace convert
