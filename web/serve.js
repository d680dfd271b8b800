// A static file server for the web build on this machine only (127.0.0.1), for make web-serve and the
// browser tests: any static host serves the same folder as well. Run: node serve.js FOLDER [PORT].
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

// Serves folder on 127.0.0.1:port (0: any free port); resolves to the server once it listens. The
// tests set server.folder to serve another build from then on, and server.down to answer nothing, as
// a machine with no network would. Every answer is to be checked again (no-cache): the service worker
// is how the page keeps its files.
function serve(folder, port) {
  const server = http.createServer((request, response) => {
    if (server.down) return request.socket.destroy();
    const root = path.resolve(server.folder);
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      name = '\0';
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    const refuse = (code) => {
      response.writeHead(code, {'Content-Type': 'text/plain'});
      response.end(code === 404 ? 'Not found\n' : 'Not allowed\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405);
    if (name.includes('\0') || !file.startsWith(root + path.sep)) return refuse(404);
    fs.stat(file, (error, st) => {
      if (error || !st.isFile()) return refuse(404);
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') return response.end();
      fs.createReadStream(file).on('error', () => response.destroy()).pipe(response);
    });
  });
  server.folder = folder;
  server.down = false;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [folder, port = '8080'] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error('usage: node serve.js FOLDER [PORT]   (FOLDER holds the index.html of make web)');
    process.exit(2);
  }
  serve(folder, Number(port)).then((server) => {
    console.log(`Tintora is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve.js: ${error.message}`);
    process.exit(1);
  });
}
