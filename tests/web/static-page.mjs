// The built page's folder served as plain files on a free loopback port, for the checks that need
// the page but not the ranking server (the end-to-end test runs the real server instead).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                      '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                      '.json': 'application/json', '.png': 'image/png',
                      '.webmanifest': 'application/manifest+json'};

// Resolves to the listening http.Server; nothing outside `dir` is served.
export function serveFolder(dir) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      const file = path.join(dir, name === '/' ? 'index.html' : name);
      if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404);
        res.end('not found');
        return;
      }
      res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                          'Cache-Control': 'no-store'});
      fs.createReadStream(file).pipe(res);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}
