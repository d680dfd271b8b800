// The browser front end. The program runs on the page's own thread, as it ran on the PC; wherever it
// looks for a key or pauses, Asyncify unwinds it back to the browser's event loop and winds it up again
// when a key arrives or the time is up, so the page stays live and an idle page uses no CPU. The page's
// script (page.js) provides the hooks called here as Module.page.*: showing the screen, pausing,
// keeping the files the program wrote, downloads and printouts. The program runs through
// the session core (journal/journal.h), so Ctrl+Z and Ctrl+Y take steps back and bring them back, and
// a session that did not end cleanly can be brought back at the next visit.
#include <emscripten.h>
#include <sys/stat.h>
#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "host/picture.h"
#include "host/png.h"
#include "host/record.h"
#include "host/scale.h"
#include "journal/journal.h"
#include "loop/loop.h"
#include "pc/machine.h"
#include "preview/escp.h"
#include "preview/pdf.h"
#include "preview/sheets.h"
#include "web/web.h"

// The page's hooks. A pause of -1 ms lasts until a key; keyends lets a key end any pause.
EM_ASYNC_JS(void, page_pause, (int ms, int keyends), { await Module.page.pause(ms, keyends); });
EM_ASYNC_JS(void, page_store, (), { await Module.page.store(); });
// The screen twice, RGBA: as the program drew it (w pixels a row) and scaled for the page's canvas
// (vw x vh); of each only the rows from top to bottom, those that changed since it was last shown.
EM_JS(void, page_show, (const void* rgba, int w, int top, int bottom, const void* view, int vw, int vh, int vtop,
                        int vbottom), {
  const rows = (at, width, from, to) => new Uint8ClampedArray(HEAPU8.buffer, at + from * width * 4, (to - from) * width * 4);
  Module.page.show(rows(rgba, w, top, bottom), w, top, rows(view, vw, vtop, vbottom), vw, vh, vtop);
});
EM_JS(void, page_state, (const char* state), { Module.page.state(UTF8ToString(state)); });
// The tab's title, as the window's: the picture's name, a mark for changes, the crosshair's position.
EM_JS(void, page_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, page_fullscreen, (), { Module.page.fullscreen(); });
EM_JS(void, page_keycard, (), { Module.page.keycard(); });
// The page was opened with a shared link: empty when its session is the one to run, else why not.
EM_JS(void, page_linked, (const char* error), { Module.page.share.opened(UTF8ToString(error)); });
// A sentence for the user; and the question whether to bring back the last session: 1 for yes.
EM_JS(void, page_say, (const char* text), { Module.page.say(UTF8ToString(text)); });
EM_ASYNC_JS(int, page_ask, (), { return await Module.page.ask(); });
// Esc y with changes not saved: 1 for Quit, 0 for Keep drawing.
EM_ASYNC_JS(int, page_quit, (const char* lost), { return await Module.page.quit(UTF8ToString(lost)); });
// The session has ended at the user's word: the program waits for nothing more.
EM_ASYNC_JS(void, page_stopped, (), { await new Promise(() => {}); });
// A PNG download: w x h one-byte colour indexes, and the facts of the file (see pngfacts below).
EM_JS(void, page_png, (const char* name, const void* pixels, const std::uint32_t* facts),
      {
        const f = HEAPU32.subarray(facts >> 2, (facts >> 2) + 6 + HEAPU32[(facts >> 2) + 5]);
        Module.page.png(UTF8ToString(name), HEAPU8.slice(pixels, pixels + f[0] * f[1]), Array.from(f));
      });
// A printer's file in the folder has grown: a dump is over (printer 0-2). And the pages of a file,
// one at a time, as web_lay hands them over.
EM_JS(void, page_printout, (int printer), { Module.page.printout(printer); });
EM_JS(void, page_printpage, (const void* dots, const std::uint32_t* facts),
      {
        const f = HEAPU32.subarray(facts >> 2, (facts >> 2) + 6 + HEAPU32[(facts >> 2) + 5]);
        Module.page.printpage(HEAPU8.slice(dots, dots + f[0] * f[1]), Array.from(f));
      });

namespace web {

namespace {

constexpr double frame = 16;  // ms: a program that polls the keyboard is shown about 60 times a second
const char* const session = "/session.script";  // outside the stored folder: a new one every visit

std::deque<std::vector<std::uint8_t>> queued;  // keys the ring had no room for yet, in order
int asked = 0;                                  // a takeback waits for fe_wait: 1 undo, 2 redo
double yielded = 0;                             // when the page last had the thread
std::array<long, 3> printed{};                  // bytes of each printer's file already shown

// The facts of a PNG file for the page's encoder: width, height, pHYs across, down and unit (1 for
// the metre), the number of colours, then the colours 0xRRGGBB.
template <std::size_t N>
constexpr std::array<std::uint32_t, 6 + N> pngfacts(int w, int h, png::resolution r,
                                                    const std::array<std::uint32_t, N>& colours) {
  std::array<std::uint32_t, 6 + N> f{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), r.x, r.y,
                                     r.metre ? 1u : 0u, static_cast<std::uint32_t>(N)};
  for (std::size_t i = 0; i < N; i++) f[6 + i] = colours[i];
  return f;
}
constexpr auto screenfacts = pngfacts(pc::SCREENW, pc::SCREENH, png::ega, pc::palette);
constexpr auto letterfacts = pngfacts(escp::letter.w, escp::letter.h, sheets::dpi, sheets::colours);
constexpr auto a4facts = pngfacts(escp::a4.w, escp::a4.h, sheets::dpi, sheets::colours);

// Moves queued keys into the ring while it has room, an extended key whole or not at all; keys typed
// after an undo or redo wait for it.
void feed() {
  while (!queued.empty() && !asked) {
    const std::vector<std::uint8_t>& k = queued.front();
    if (!(k.size() == 2 ? pc::pushext(k[1]) : pc::pushkey(k[0]))) return;
    queued.pop_front();
  }
}

bool drawn = false;                                          // the screen was shown
std::vector<std::uint32_t> view;                             // the canvas's pixels
scale::view canvas;  // its steps over the EGA screen, at its size in device pixels: 0 until the page tells
// The screen pixel for pixel, as the program drew it: through the scaler too, so that only the rows
// that changed are made again.
scale::view asdrawn = scale::layout(pc::SCREENW, pc::SCREENH);


// The first and last row of what sharp wrote, as one span: empty when it wrote none.
scale::span band(const std::vector<scale::span>& wrote) {
  return wrote.empty() ? scale::span{0, 0} : scale::span{wrote.front().from, wrote.back().to};
}

// Shows the rows of the screen that changed since it was last shown, or all of it when again is set.
void show(bool again = false) {
  static std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen{};
  static std::array<std::uint32_t, pc::SCREENW * pc::SCREENH> rgba{};
  static pc::seenplanes seen;
  scale::rows changed;
  // Only the rows whose planes changed are made into colours (all colour 0 in text mode: the text
  // screen shows black).
  if (!pc::screenchanges(screen, seen, changed) && drawn && !again) return;
  if (!drawn || again) changed.set();
  drawn = true;
  static std::string titled;
  if (std::string t = picture::title(screen, ""); t != titled) {  // the page says its troubles beside the screen
    titled = t;
    page_title(t.c_str());
  }
  std::vector<scale::span> wrote;
  scale::sharp(asdrawn, screen.data(), rgbapalette, changed, reinterpret_cast<std::uint8_t*>(rgba.data()), pc::SCREENW * 4, wrote);
  const scale::span rows = band(wrote);
  wrote.clear();
  scale::sharp(canvas, screen.data(), rgbapalette, changed, reinterpret_cast<std::uint8_t*>(view.data()), canvas.w * 4, wrote);
  const scale::span viewrows = band(wrote);
  page_show(rgba.data(), pc::SCREENW, rows.from, rows.to, view.data(), canvas.w, canvas.h, viewrows.from, viewrows.to);
}

long filesize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : 0;
}

// Tells the page of each printer's file that has grown since it last looked. Called when the program
// waits for a key, so a dump is over.
void printouts() {
  for (int i = 0; i < 3; i++) {
    const long size = filesize(pc::lptpath[i]);
    const bool grew = size > printed[i];
    printed[i] = size;  // smaller: the file was removed or replaced from the page
    if (grew) page_printout(i);
  }
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void yield() { yielded = emscripten_get_now(); }

// Called by fe_wait: an undo or redo asked for takes effect, and then (unless there was no step to
// take back or bring back) does not return: the program starts again.
void turn() {
  const int a = asked;
  asked = 0;
  if (a == 1) journal::undo();
  if (a == 2) journal::redo();
}

void notice(const std::string& text) {
  std::fprintf(stderr, "tintora: %s\n", text.c_str());
  page_say(text.c_str());
}

// After a session that did not end cleanly and left changes unsaved: bring it back, or keep it as a
// script in the folder.
void recovery() {
  const std::string old = journal::unfinished();
  if (old.empty()) return;
  page_state("asking");
  const bool yes = page_ask() == 1;
  std::string problem;
  if (yes && journal::recover(old, problem)) {
    if (!problem.empty()) notice("the last session's journal is damaged (" + problem + "); brought back up to there");
    return;
  }
  const std::string kept = journal::setaside(old);
  const std::string unread = yes ? "the last session's journal could not be read (" + problem + "); " : "";
  notice(unread + (kept.empty() ? "the last session could not be kept as a script"
                                : "the last session is kept as " + kept + " among the files"));
}

// The end of the session: the printers' last bytes, the journal gone, the files in storage.
void ended() {
  pc::closeprinters();
  journal::finish();
  printouts();
  page_store();
  show();
  page_state("ended");
}

// Esc y, the program's end taken back to its wait before the Esc (journal::ending): with changes not
// saved the page asks as the window does, and Keep drawing goes on from that wait as if Esc y had
// never come; otherwise the session ends there.
void ending() {
  picture::screen s;
  pc::screenshot(s);
  show();
  if (picture::changed(s)) {
    page_state("asking");
    const bool keep = page_quit(picture::whatislost().c_str()) == 0;
    page_state("running");
    if (keep) return;
  }
  ended();
  page_stopped();
}

}  // namespace

void enqueue(const std::vector<std::uint8_t>& codes) {
  queued.push_back(codes);
  feed();
}

bool idle() { return queued.empty() && !pc::keywaiting(); }

void fullscreen() { page_fullscreen(); }

void showkeys() { page_keycard(); }

// As in the window: taken only while the program waits at a command loop with no key waiting.
void takeback(bool forward) {
  if (!asked && queued.empty() && journal::atrest()) asked = forward ? 2 : 1;
}

void screenshot() {
  static int count = 0;
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen{};
  pc::screenshot(screen);
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "tintora-%03d.png", ++count);
  page_png(name.data(), screen.data(), screenfacts.data());
}

}  // namespace web

namespace pc {

// Before the program waits, whatever it wrote goes to storage and only then is the screen shown: so
// "File saved" never shows before the file is kept. Keys typed while the storage is written are in
// the ring by the time it is done, and the program takes them without waiting. An undo or redo
// asked for while it waits starts the program again from here (see journal::undo).
void fe_wait() {
  using namespace web;
  feed();
  if (keywaiting()) return;
  printouts();
  page_store();
  for (;;) {
    turn();
    feed();
    if (keywaiting()) break;
    show();
    page_state("waiting");
    page_pause(-1, 1);
    page_state("running");
    yield();
    feed();
  }
}

void fe_poll() {
  using namespace web;
  feed();
  if (emscripten_get_now() - yielded < frame) return;
  show();
  page_pause(0, 1);  // lets the page take in keys: a dump must see Esc
  yield();
  feed();
}

void fe_delay(int ms) {
  using namespace web;
  feed();
  if (keywaiting()) return;
  show();
  page_pause(ms, 1);
  yield();
  feed();
}

void fe_idle(int ms) {
  using namespace web;
  show();
  page_pause(ms, 0);
  yield();
}

}  // namespace pc

// The page calls these while the program waits.
extern "C" {

// After the page changed the folder (upload, removal): printouts are what printers send from now on.
EMSCRIPTEN_KEEPALIVE void web_changed() {
  pc::closeprinters();  // a printer file removed from the page is made anew by the next dump
  for (int i = 0; i < 3; i++) web::printed[i] = web::filesize(pc::lptpath[i]);
}

// The canvas is w x h device pixels now (the page's layout, a full screen): the screen is scaled to it.
EMSCRIPTEN_KEEPALIVE void web_view(int w, int h) {
  using namespace web;
  canvas = scale::layout(std::clamp(w, 1, 8192), std::clamp(h, 1, 8192));
  view.assign(static_cast<std::size_t>(canvas.w) * static_cast<std::size_t>(canvas.h), 0);
  show(true);
}

// Whether leaving the page would lose changes to the picture, as closing the window would.
EMSCRIPTEN_KEEPALIVE bool web_unsaved() {
  static picture::screen s;
  pc::screenshot(s);
  return picture::changed(s);
}

// A picture the system handed to the installed page, put into the folder: loaded as F6 would, now
// when the program waits at a command loop, after the title page when that is up. False when the
// program is busy at a prompt or inside a tool.
EMSCRIPTEN_KEEPALIVE bool web_open(const char* stem) { return web::queued.empty() && picture::open(stem); }

// The pages of a printout (a file of the folder) as tintora-preview lays them on Letter or A4 (a4):
// pages first to first + count - 1 handed to the page one at a time. Returns the number of pages.
EMSCRIPTEN_KEEPALIVE int web_lay(const char* path, bool a4, int first, int count) {
  using namespace web;
  const escp::paper& paper = a4 ? escp::a4 : escp::letter;
  int n = 0;
  escp::report r;
  escp::print(readfile(path), [&](const escp::page& p) {
    if (n >= first && n - first < count) page_printpage(sheets::lay(p, paper).data(), a4 ? a4facts.data() : letterfacts.data());
    n++;
  }, r, paper);
  return n;
}

// All its pages in a PDF at true size, as tintora-preview writes it: the file's path, outside the folder.
EMSCRIPTEN_KEEPALIVE const char* web_pdf(const char* path, bool a4) {
  const escp::paper& paper = a4 ? escp::a4 : escp::letter;
  const std::string bytes = web::readfile(path);
  escp::report r;
  const std::string file = pdf::sheets(paper, [&](const std::function<void(const escp::page&)>& page) {
    escp::print(bytes, page, r, paper);
  });
  static const std::string out = "/printout.pdf";
  std::ofstream(out, std::ios::binary | std::ios::trunc).write(file.data(), static_cast<std::streamsize>(file.size()));
  return out.c_str();
}

// The screenshot button.
EMSCRIPTEN_KEEPALIVE void web_screenshot() { web::screenshot(); }

// The session so far, as a script that tintora-replay repeats.
EMSCRIPTEN_KEEPALIVE const char* web_session() { return web::session; }

}  // extern "C"

// The page has mounted the folder from the browser's storage and made it the current directory, and
// found the journal of the last session that did not end cleanly (web/store.cpp).
int main() {
  pc::printerdirs = {"/printers"};  // the printer definitions built into the module
  web_changed();
  picture::follow();
  journal::trouble = web::notice;
  record::trouble = web::notice;
  std::string error;
  if (!record::start(web::session, "A Tintora session recorded in the browser; play it back with tintora-replay.",
                     error))
    web::notice(error);
  // A shared link's session comes in place of the question whether to bring back the last one: that
  // stays in the store for the next visit.
  std::string linkerror;
  const bool linked = web::linked(linkerror);
  if (!linked) web::recovery();
  if (linked) page_linked(linkerror.c_str());
  if (!journal::keep(error)) web::notice(error);
  web::yield();
  page_state("running");
  journal::ending = web::ending;
  journal::run();
  web::ended();
  return 0;
}
