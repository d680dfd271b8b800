// The least an SDL2 program does to show a 640 x 350 screen in a window at 4:3: a streaming texture,
// filled whole and scaled by the renderer each frame. The window benchmark holds the window against
// it. Each key moves a cross over the texture and shows one frame; Escape ends the program.
// tintora-minimal [software]: SDL's software renderer, else the one SDL picks.
#include <SDL.h>
#include <array>
#include <cstdint>
#include <cstring>

int main(int argc, char** argv) {
  constexpr int w = 640, h = 350;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* win = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  const bool software = argc > 1 && std::strcmp(argv[1], "software") == 0;
  // The software renderer draws into the window's framebuffer, which SDL would otherwise back with GL.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, software ? SDL_RENDERER_SOFTWARE : 0);
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!win || !r || !t) return 1;
  static std::array<std::uint8_t, w * h> screen{};  // colour indexes, as the EGA's screen
  constexpr std::array<std::uint32_t, 16> palette = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  int x = 320;
  for (;;) {
    screen.fill(0);
    for (int i = -5; i < 5; i++) {
      screen[175 * w + x + i] = 2;
      screen[(175 + i) * w + x] = 2;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < h; y++) {
        auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int i = 0; i < w; i++) line[i] = 0xFF000000u | palette[screen[y * w + i]];
      }
      SDL_UnlockTexture(t);
    }
    SDL_RenderClear(r);
    const SDL_Rect to = {0, 0, 1280, 960};
    SDL_RenderCopy(r, t, nullptr, &to);
    SDL_RenderPresent(r);
    SDL_Event e;
    for (;;) {
      if (!SDL_WaitEvent(&e)) return 1;
      if (e.type == SDL_QUIT) return 0;
      if (e.type == SDL_KEYDOWN) break;
    }
    if (e.key.keysym.sym == SDLK_ESCAPE) return 0;
    x = e.key.keysym.sym == SDLK_LEFT ? x - 10 : x + 10;
    if (x < 10 || x > 630) x = 320;
  }
}
