// PNG files made in the page: palette images of one-byte colour indexes with a pHYs chunk, the same
// kind of file the desktop programs write with libpng (which the browser build does without). The
// browser's own deflate (CompressionStream) compresses the image data.
'use strict';

const pngcrc = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = table[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
})();

function pngchunk(type, data) {
  const chunk = new Uint8Array(12 + data.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) chunk[4 + i] = type.charCodeAt(i);
  chunk.set(data, 8);
  view.setUint32(8 + data.length, pngcrc(chunk.subarray(4, 8 + data.length)));
  return chunk;
}

function pngbig(values) {  // 32-bit big-endian numbers
  const out = new Uint8Array(values.length * 4);
  values.forEach((v, i) => new DataView(out.buffer).setUint32(i * 4, v));
  return out;
}

// A Blob of the PNG of pixels (w * h colour indexes) with facts as the module gives them: width,
// height, pHYs across, down and unit (1 for the metre), the number of colours, the colours 0xRRGGBB.
// The rows are packed to the fewest bits the palette needs, as libpng packs them.
async function pngfile(pixels, facts) {
  const [w, h, px, py, unit, count] = facts;
  const colours = facts.slice(6, 6 + count);
  const depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
  const stride = Math.ceil(w * depth / 8);
  const raw = new Uint8Array((stride + 1) * h);  // each row: filter type 0, then the packed indexes
  for (let y = 0; y < h; y++) {
    const row = y * (stride + 1) + 1;
    for (let x = 0; x < w; x++) {
      const bit = x * depth;
      raw[row + (bit >> 3)] |= pixels[y * w + x] << (8 - depth - (bit & 7));
    }
  }
  const deflated = new Uint8Array(await new Response(
      new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
  const header = pngbig([w, h]);
  const ihdr = new Uint8Array([...header, depth, 3, 0, 0, 0]);  // palette colour, no interlace
  const plte = new Uint8Array(colours.flatMap((c) => [c >>> 16 & 0xFF, c >>> 8 & 0xFF, c & 0xFF]));
  const phys = new Uint8Array([...pngbig([px, py]), unit]);
  return new Blob([
    new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    pngchunk('IHDR', ihdr), pngchunk('PLTE', plte), pngchunk('pHYs', phys),
    pngchunk('IDAT', deflated), pngchunk('IEND', new Uint8Array(0)),
  ], {type: 'image/png'});
}

if (typeof module !== 'undefined') module.exports = {pngfile};
