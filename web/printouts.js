// The printouts: every printer's file in the folder (lpt1.prn, lpt2.prn, lpt3.prn) listed in the
// panel, the last page of a dump beside its file, and a large view of a file's pages on Letter or A4
// as tintora-preview lays them, zoomable, with each page as PNG, all pages as a PDF, and a print
// through the browser at true size, one sheet a page. The program's module lays the pages (web_lay)
// and writes the PDF (web_pdf); page.js hands its hooks over here. Runs after page.js, whose globals
// ($, tintora, folder, names, button, download, say, screen) it uses.
'use strict';

const printouts = {
  most: 50,        // pages laid at once: a view or a print of a longer file takes its last ones
  laid: null,      // the pages web_lay hands over: {dots, facts}
  thumbs: {},      // the last page of each file's last dump, small
  shown: '',       // the file in the view
  zoom: 0,         // the view's scale: 1 is the sheet's true size, 0 fits the sheet to the view's width
  paper: (() => { try { return localStorage.getItem('tintora-paper') === 'a4' ? 'a4' : 'letter'; } catch { return 'letter'; } })(),
};
const zooms = [0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4];
const isprinter = (name) => /^lpt[123]\.prn$/i.test(name);

// The pages of a file from first, at most count of them; and how many it has.
function laypages(name, first = 0, count = printouts.most) {
  printouts.laid = [];
  const total = call('web_lay', folder + '/' + name, printouts.paper === 'a4' ? 1 : 0, first, count);
  const pages = printouts.laid;
  printouts.laid = null;
  return {pages, total};
}

// The last pages of a file, at most printouts.most, numbered from 1.
function lastpages(name) {
  let {pages, total} = laypages(name, 0, 0);
  const first = Math.max(0, total - printouts.most);
  ({pages, total} = laypages(name, first));
  pages.forEach((p, i) => { p.number = first + i + 1; });
  return {pages, total, first};
}

function sheetcanvas({dots, facts}) {
  const [w, h] = facts;
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const image = new ImageData(w, h);
  const pixels = new Uint32Array(image.data.buffer);
  for (let i = 0; i < dots.length; i++) pixels[i] = dots[i] ? 0xFF000000 : 0xFFFFFFFF;
  canvas.getContext('2d').putImageData(image, 0, 0);
  return canvas;
}

function listprintouts() {
  const list = $('printed');
  list.replaceChildren();
  for (const name of names().filter(isprinter)) {
    const item = document.createElement('li');
    item.className = 'printout';
    item.dataset.name = name;
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = name;
    item.append(label, button('View', () => view(name)), button('PDF', () => topdf(name)),
                button('Print', () => printsheets(name)));
    if (printouts.thumbs[name]) item.append(printouts.thumbs[name]);
    list.append(item);
  }
  $('printouts').querySelector('.none').hidden = list.children.length > 0;
  if (printouts.shown && !names().includes(printouts.shown)) $('sheets').close();
}

// --- The view ----------------------------------------------------------------------------------------
function setzoom(zoom) {
  printouts.zoom = zoom;
  const pages = $('pages');
  for (const c of pages.querySelectorAll('canvas.paper')) {
    const inches = c.width / 240;
    c.style.width = zoom ? inches * zoom + 'in' : '';
  }
  pages.classList.toggle('fit', !zoom);
  $('zoom').textContent = zoom ? Math.round(zoom * 100) + '%' : 'Fit';
}

function zoomby(step) {
  let now = printouts.zoom;
  if (!now) {  // from fit: the true-size zoom it is nearest
    const c = $('pages').querySelector('canvas.paper');
    now = c ? c.getBoundingClientRect().width / (c.width / 240 * 96) : 1;
  }
  const next = step > 0 ? zooms.find((z) => z > now + 0.01) : [...zooms].reverse().find((z) => z < now - 0.01);
  setzoom(next ?? (step > 0 ? zooms.at(-1) : zooms[0]));
}

function view(name) {
  printouts.shown = name;
  const {pages, total, first} = lastpages(name);
  const box = $('pages');
  box.replaceChildren();
  const stem = name.replace(/\.prn$/i, '');
  for (const p of pages) {
    const sheet = document.createElement('figure');
    sheet.className = 'sheet';
    const canvas = sheetcanvas(p);
    canvas.className = 'paper';
    const caption = document.createElement('figcaption');
    caption.textContent = 'Page ' + p.number + ' of ' + total + ' ';
    const indexes = p.dots.map((d) => d ? 1 : 0);
    caption.append(button('PNG', async () => download(stem + '-page-' + p.number + '.png', await pngfile(indexes, p.facts))));
    sheet.append(canvas, caption);
    box.append(sheet);
  }
  $('sheets-title').textContent = name + ': ' + total + (total === 1 ? ' page' : ' pages') +
      (first ? ' (the last ' + pages.length + ' shown; the PDF holds them all)' : '');
  $('paper').value = printouts.paper;
  if (!$('sheets').open) $('sheets').showModal();
  setzoom(printouts.zoom);
}

// --- PDF and print -----------------------------------------------------------------------------------
function topdf(name) {
  const path = tintora.UTF8ToString(call('web_pdf', folder + '/' + name, printouts.paper === 'a4' ? 1 : 0));
  const bytes = tintora.FS.readFile(path);
  tintora.FS.unlink(path);
  download(name.replace(/\.prn$/i, '') + '.pdf', new Blob([bytes], {type: 'application/pdf'}));
}

// The sheets as images at their true size, each on a printed page of its size with no margin: what
// the browser prints is what the printer would have. Resolves once they are ready, before the
// browser's print starts.
async function printsheets(name) {
  const {pages, first} = lastpages(name);
  if (!pages.length) return;
  const [w, h] = pages[0].facts;
  const size = `${w / 240}in ${h / 240}in`;
  $('pagesize').textContent = `@page { size: ${size}; margin: 0; } #printing img { width: ${w / 240}in; height: ${h / 240}in; }`;
  const box = $('printing');
  for (const img of box.querySelectorAll('img')) URL.revokeObjectURL(img.src);
  box.replaceChildren();
  for (const p of pages) {
    const blob = await new Promise((made) => sheetcanvas(p).toBlob(made, 'image/png'));
    const img = new Image();
    img.src = URL.createObjectURL(blob);
    img.alt = name + ', page ' + p.number;
    box.append(img);
  }
  await Promise.all([...box.querySelectorAll('img')].map((img) => img.decode()));
  document.body.dataset.printing = name;
  if (first) say('Printing the last ' + pages.length + ' pages of ' + name + '; the PDF holds them all.');
  window.print();
}

// --- The module's hooks ------------------------------------------------------------------------------
Object.assign(printouts, {
  // A dump is over: its file's last page goes beside it, and the view shows the file anew if it is up.
  dumped(printer) {
    const name = names().find((n) => n.toLowerCase() === 'lpt' + (printer + 1) + '.prn');
    if (!name) return;
    const last = laypages(name, laypages(name, 0, 0).total - 1, 1).pages[0];
    if (last) {
      const thumb = sheetcanvas(last);
      thumb.className = 'thumb';
      thumb.title = 'The last page of ' + name + ': View shows them all';
      thumb.addEventListener('click', () => view(name));
      printouts.thumbs[name] = thumb;
    }
    listprintouts();
    if ($('sheets').open && printouts.shown === name) view(name);
  },
  page(dots, facts) { printouts.laid?.push({dots, facts}); },
});

$('zoomin').addEventListener('click', () => zoomby(1));
$('zoomout').addEventListener('click', () => zoomby(-1));
$('zoomfit').addEventListener('click', () => setzoom(0));
$('zoomtrue').addEventListener('click', () => setzoom(1));
$('paper').addEventListener('change', (e) => {
  printouts.paper = e.target.value;
  try { localStorage.setItem('tintora-paper', printouts.paper); } catch {}
  if (printouts.shown) view(printouts.shown);
});
$('sheetpdf').addEventListener('click', () => topdf(printouts.shown));
$('sheetprint').addEventListener('click', () => printsheets(printouts.shown));
$('sheetclose').addEventListener('click', () => $('sheets').close());
$('sheets').addEventListener('close', () => {
  printouts.shown = '';
  $('pages').replaceChildren();  // each sheet is megabytes
  screen.focus();
});
// Ctrl and the wheel zoom the view, as in the browser's own viewers.
$('pages').addEventListener('wheel', (e) => {
  if (!e.ctrlKey) return;
  e.preventDefault();
  zoomby(e.deltaY < 0 ? 1 : -1);
}, {passive: false});
