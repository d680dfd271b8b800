// Sharing a session by a link: Share puts the session so far after #s= in the page's address (the
// program's own text of it, deflated by the browser and put in base64url by the program), ready to
// copy; a page opened with such a link runs that session again (web/share.cpp) and shows where it
// ended, then the picture can be kept as a file in the folder, or drawn on from there.
'use strict';

const sharing = {
  // Inflates raw deflate bytes into the program's hand-over buffer: 0 done, 1 past limit bytes, 2
  // damaged or cut short. The chunks are counted as they come, so a bomb stops at the limit.
  async inflate(bytes, limit) {
    const parts = [];
    let total = 0;
    try {
      const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        total += value.length;
        if (total > limit) {
          reader.cancel().catch(() => {});
          return 1;
        }
        parts.push(value);
      }
    } catch {
      return 2;
    }
    const at = tintora._web_given(total);
    let offset = at;
    for (const p of parts) {
      tintora.HEAPU8.set(p, offset);
      offset += p.length;
    }
    return 0;
  },

  // The page was opened with a link: error is why its session cannot run, or empty when it runs.
  opened(error) {
    document.body.dataset.link = error ? 'refused' : 'replaying';
    if (error) {
      say('This link cannot be replayed: ' + error + '. Tintora starts afresh.');
      return;
    }
    // The session has run again once the program first waits for a key.
    const seen = new MutationObserver(() => {
      if (document.body.dataset.state !== 'waiting') return;
      seen.disconnect();
      document.body.dataset.link = 'replayed';
      $('linked').hidden = false;
      lapse.ready(tintora._web_lapsed());
    });
    seen.observe(document.body, {attributes: true, attributeFilter: ['data-state']});
  },
};
page.share = sharing;

// The timelapse of a link's session, played back: the screen when the program first waited for a
// command and after every step, as the runner's --timelapse takes them, each for 250 ms divided by
// the speed; it stops on the last frame.
const lapse = {
  count: 0,
  at: 0,
  timer: null,
  ready(count) {
    this.count = count;
    const box = $('timelapse');
    box.dataset.frames = count;
    box.hidden = count < 2;
    this.show(count - 1);
  },
  show(i) {
    const c = $('lapse');
    const w = c.width, h = c.height;
    const at = tintora._web_frame(i, w, h);
    if (!at) return;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(tintora.HEAPU8.buffer, at, w * h * 4).slice(), w, h), 0, 0);
    this.at = i;
    $('timelapse').dataset.frame = i;
    $('lapseframe').textContent = 'Frame ' + (i + 1) + ' of ' + this.count;
  },
  play() {
    if (this.timer) return this.pause();
    if (this.at >= this.count - 1) this.show(0);
    $('lapseplay').textContent = 'Pause';
    const next = () => {
      if (this.at >= this.count - 1) return this.pause();
      this.timer = setTimeout(() => {
        this.show(this.at + 1);
        next();
      }, 250 / Number($('lapsespeed').value));
    };
    next();
  },
  pause() {
    clearTimeout(this.timer);
    this.timer = null;
    $('lapseplay').textContent = 'Play';
  },
};

// The timelapse as a GIF file, 1280 x 960: the frames the runner's --timelapse writes (made by the
// program), put into the file by omggif.
function lapsegif() {
  const w = 1280, h = 960, parts = [];
  let size = 4096;
  for (let i = 0; i < lapse.count; i++) {
    const at = tintora._web_gifframe(i, w) >> 2;
    const f = tintora.HEAPU32;
    const [x, y, pw, ph, clear, delay, n, pixels] = f.subarray(at, at + 8);
    parts.push({x, y, pw, ph, clear, delay, palette: Array.from(f.subarray(at + 8, at + 8 + n)),
                indexes: tintora.HEAPU8.slice(pixels, pixels + pw * ph)});
    size += pw * ph * 2 + n * 3 + 64;  // LZW codes are never longer than 12 bits
  }
  const bytes = new Uint8Array(size);
  const writer = new GifWriter(bytes, w, h, {loop: 0});
  for (const p of parts)
    writer.addFrame(p.x, p.y, p.pw, p.ph, p.indexes,
                    {palette: p.palette, delay: p.delay, disposal: 1, transparent: p.clear === 0xFFFFFFFF ? null : p.clear});
  return bytes.slice(0, writer.end());
}

// The session so far as the page's address with #s=, shown and copied.
async function sharelink() {
  if (!tintora || !['running', 'waiting'].includes(document.body.dataset.state)) return;
  const text = tintora.UTF8ToString(tintora._web_sharetext());
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
  tintora.HEAPU8.set(bytes, tintora._web_given(bytes.length));
  const link = tintora.UTF8ToString(tintora._web_sharelink());
  history.replaceState(null, '', location.pathname + location.search + link);
  const field = $('link');
  field.value = location.href;
  $('sharing').hidden = false;
  document.body.dataset.shared = link.length;
  say('The link holds the session of ' + text.split('\n').length.toLocaleString('en') + ' lines in ' +
      location.href.length.toLocaleString('en') + ' characters.');
  navigator.clipboard?.writeText(location.href).catch(() => {});
}

// Keeps the shared picture as a file in the folder: the program saves it, as F5 with a new name does.
function keepshared() {
  const taken = new Set(names().map((n) => n.toLowerCase()));
  let n = 1;
  while (taken.has('shared' + n + '.pcs')) n++;
  const name = 'shared' + n;
  give('F5', 'F5');
  for (const c of name) give(/\d/.test(c) ? 'Digit' + c : 'Key' + c.toUpperCase(), c);
  give('Enter', 'Enter');
  $('linked').hidden = true;
  say('The shared picture is kept as ' + name + '.pcs.');
}

$('share').addEventListener('click', () => { sharelink(); });
$('copylink').addEventListener('click', () => { navigator.clipboard?.writeText($('link').value).catch(() => {}); screen.focus(); });
$('keepshared').addEventListener('click', () => { keepshared(); screen.focus(); });
$('lapseplay').addEventListener('click', () => lapse.play());
$('lapsegif').addEventListener('click', () => download('tintora-timelapse.gif', new Blob([lapsegif()], {type: 'image/gif'})));
$('drawon').addEventListener('click', () => { $('linked').hidden = true; screen.focus(); });
