// The page without a keyboard, and read aloud: a keypad of the program's keys (shown on a touch
// screen, and by the Keypad button anywhere), a text field for the device's own keyboard, taps on the
// picture that move the crosshair, and the message line as text that screen readers announce. Every
// touch becomes keys the program reads as it reads the keyboard's, so the journal, undo and the
// session script hold nothing else. The keys' names and the taps' arrow keys come from the module
// (web/touch.cpp): a button's name is its key's name in the runner's scripts.
'use strict';

const touch = {
  visible: false,
  said: null,    // the message line last put in the live region
  held: null,    // the pad key held down: {token, timer}
  pointed: null, // the button a pointer pressed, whose click that follows is not a second press

  // The ones of these a key held down repeats, as a key of the keyboard does.
  moves: new Set(),
  delay: 500,   // ms before a held key repeats
  rate: 50,     // ms between repeats

  // Types a piece of script; true when it held keys.
  type(text) {
    if (!tintora || !['running', 'waiting'].includes(document.body.dataset.state)) return false;
    if (!call('web_type', text)) return false;
    gave();
    return true;
  },

  // A character as a script's string.
  quoted: (c) => '"' + c.replace(/[\\"]/g, '\\$&') + '"',

  key(label, token, name = token) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'key';
    b.textContent = label;
    b.setAttribute('aria-label', name);
    b.dataset.token = token;
    return b;
  },

  // The keypad, from the module's groups (web/touch.cpp): the pad, the function keys, the digits,
  // Esc, Backspace and Space, y n s p; the colours; the text field and the keypad's own buttons.
  build() {
    const pad = $('keypad');
    const glyphs = {Up: '↑', Down: '↓', Left: '←', Right: '→', Home: '↖', PgUp: '↗', End: '↙', PgDn: '↘',
                    Enter: '⏎', Backspace: '⌫', Space: '␣'};
    const groups = tintora.UTF8ToString(tintora._web_keypad()).split('\n').map((l) => l.split(' '));
    for (const [group, ...tokens] of groups) {
      const box = document.createElement('div');
      box.className = 'keys ' + group;
      box.setAttribute('role', 'group');
      box.setAttribute('aria-label', {pad: 'Moves', functions: 'Function keys', digits: 'Digits',
                                      edit: 'Editing keys', letters: 'Letters'}[group] || group);
      for (const token of tokens) {
        box.append(this.key(glyphs[token] ?? token, token));
        if (group === 'pad' && token !== tokens[4]) this.moves.add(token);
      }
      pad.append(box);
    }
    // The colour prompt's answers: the number and Enter.
    const colours = document.createElement('div');
    colours.className = 'keys colours';
    colours.setAttribute('role', 'group');
    colours.setAttribute('aria-label', 'Colours (number and Enter)');
    const names = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey',
                   'light blue', 'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white'];
    this.colours.forEach((rgb, n) => {
      const b = this.key(String(n), this.quoted(String(n)) + ' Enter', `Colour ${n}, ${names[n]}`);
      b.style.setProperty('--colour', rgb);
      b.classList.add(n < 7 || n === 8 ? 'dark' : 'light');
      colours.append(b);
    });
    pad.append(colours);
    const row = document.createElement('div');
    row.className = 'typing';
    const field = Object.assign(document.createElement('input'), {
      type: 'text', id: 'typing', autocomplete: 'off', spellcheck: false, placeholder: 'Type text and names',
    });
    field.setAttribute('aria-label', 'Type text and names');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('enterkeyhint', 'enter');
    const panel = Object.assign(document.createElement('button'), {type: 'button', id: 'panel', textContent: 'Panel'});
    panel.setAttribute('aria-controls', 'side');
    panel.setAttribute('aria-expanded', 'false');
    row.append(field, panel);
    pad.append(row);

    pad.addEventListener('pointerdown', (e) => this.down(e));
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) pad.addEventListener(end, () => this.up(), true);
    pad.addEventListener('click', (e) => this.click(e));
    pad.addEventListener('contextmenu', (e) => e.preventDefault());  // a long press is a held key
    field.addEventListener('beforeinput', (e) => this.input(e));
    // A word being composed (the device's keyboard suggesting words) is typed once it is done.
    field.addEventListener('input', (e) => { if (!e.isComposing) this.leftover(field); });
    field.addEventListener('compositionend', () => this.leftover(field));
    panel.addEventListener('click', () => this.panel());
    // The panel over the page has a way back to it.
    const close = Object.assign(document.createElement('button'), {type: 'button', id: 'close', textContent: 'Back to the picture'});
    close.addEventListener('click', () => this.panel(false));
    $('side').prepend(close);
  },

  // The default EGA colours, as the colour bar shows them.
  colours: ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
            '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'],

  down(e) {
    const b = e.target.closest('button.key');
    if (!b || e.button > 0) return;
    e.preventDefault();  // the focus stays where it is, the device's keyboard with it
    this.pointed = b;
    b.classList.add('pressed');
    this.type(b.dataset.token);
    if (!this.moves.has(b.dataset.token)) return;
    const token = b.dataset.token;
    const repeat = () => {
      // As the PC's keyboard ring holds only so many keys, a key held while the program is busy is
      // not piled up behind it.
      const body = document.body.dataset;
      if (body.state === 'waiting' && body.read === body.taken) this.type(token);
      this.held.timer = setTimeout(repeat, this.rate);
    };
    this.held = {token, timer: setTimeout(repeat, this.delay)};
  },

  up() {
    if (this.held) clearTimeout(this.held.timer);
    this.held = null;
    this.pointed?.classList.remove('pressed');
  },

  // Enter and Space on a button of the page's own press it (the keyboard's way, and a screen
  // reader's), rather than going to the program.
  own: (e) => !e.repeat && (e.key === 'Enter' || e.key === ' ') && e.target instanceof HTMLButtonElement,

  // A click that no pointer pressed first: the keyboard's Enter or Space on the button, or a screen
  // reader's activation.
  click(e) {
    const b = e.target.closest('button.key');
    if (!b) return;
    if (this.pointed === b && e.detail > 0) {
      this.pointed = null;
      return;
    }
    this.pointed = null;
    this.type(b.dataset.token);
  },

  // What the device's keyboard types into the field goes to the program key by key; the field stays
  // empty. A physical keyboard's keys come as key presses (page.js) and never get here.
  input(e) {
    const kinds = {deleteContentBackward: 'Backspace', insertLineBreak: 'Enter', insertParagraph: 'Enter'};
    if (kinds[e.inputType]) {
      e.preventDefault();
      this.type(kinds[e.inputType]);
    } else if (e.inputType === 'insertText' && e.data) {
      e.preventDefault();
      this.chars(e.data);
    }
  },

  // What came in all the same (a composition, which cannot be refused): typed, and the field emptied.
  leftover(field) {
    if (!field.value) return;
    this.chars(field.value);
    field.value = '';
  },

  chars(text) {
    for (const c of text) if (c >= ' ' && c <= '~') this.type(this.quoted(c));
  },

  panel(open = document.body.dataset.panel !== 'open') {
    const was = document.body.dataset.panel === 'open';
    document.body.dataset.panel = open ? 'open' : 'closed';
    $('panel')?.setAttribute('aria-expanded', String(open));
    if (open) $('side').focus();
    else if (was) $('panel').focus();
  },

  show(shown = !this.visible) {
    this.visible = shown;
    document.body.dataset.keypad = shown ? 'shown' : 'hidden';
    $('keypad').hidden = !shown;
    $('keypadbutton').setAttribute('aria-expanded', String(shown));
    if (!shown) this.panel(false);
  },

  // A tap on the screen: the arrow keys that bring the crosshair nearest the point, or Enter on it.
  tap(x, y) {
    const box = screen.getBoundingClientRect();
    const px = Math.floor((x - box.left) * 640 / box.width), py = Math.floor((y - box.top) * 350 / box.height);
    if (px < 0 || py < 0 || px >= 640 || py >= 350) return;
    if (['running', 'waiting'].includes(document.body.dataset.state) && tintora._web_tap(px, py)) gave();
  },

  // The screen was shown, or the program waits: the message line and its mode letter, as text, for
  // the live region (a message of blanks over cells never written shows no change of pixels).
  shown() {
    const text = tintora.UTF8ToString(tintora._web_row(0));
    if (text === this.said) return;
    this.said = text;
    $('said').textContent = text;
  },

  started() {
    if ($('keypad').childElementCount) return;
    this.build();
    this.show(matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0);
  },
};

// A tap is a touch that ends where it began; a swipe or a pinch does nothing. Over the screen and
// the keypad neither ever scrolls, zooms or goes back a page.
(() => {
  let from = null;
  screen.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    from = e.isPrimary ? {x: e.clientX, y: e.clientY, id: e.pointerId} : null;
  });
  screen.addEventListener('pointerup', (e) => {
    if (!from || from.id !== e.pointerId) return;
    const near = Math.hypot(e.clientX - from.x, e.clientY - from.y) < 12;
    from = null;
    if (near) touch.tap(e.clientX, e.clientY);
  });
  screen.addEventListener('pointercancel', () => { from = null; });
  for (const where of [$('monitor'), $('keypad')]) {
    where.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});
    where.addEventListener('touchstart', (e) => {
      if (e.touches.length > 1 || e.target === screen) e.preventDefault();
    }, {passive: false});
  }
  for (const kind of ['gesturestart', 'gesturechange']) document.addEventListener(kind, (e) => e.preventDefault());
  $('keypadbutton').addEventListener('click', () => {
    touch.show();
    screen.focus();
  });
})();
