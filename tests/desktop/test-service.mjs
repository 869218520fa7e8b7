// A small HTTPS service for the desktop tests: a certificate for `localhost` made with the openssl
// command for each run, a random port on loopback, and the few routes the channel checks use.
import https from 'node:https';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';

function streamBody() {
  const body = Buffer.alloc(2 * 1024 * 1024 + 123);
  for (let i = 0; i < body.length; i++) body[i] = (i * 7) % 256;
  let sum = 0;
  for (const byte of body) sum = (sum + byte) % 65521;
  return { body, sum };
}

export async function startTestService() {
  const dir = mkdtempSync(join(tmpdir(), 'ostrel-test-service-'));
  const keyFile = join(dir, 'key.pem');
  const certFile = join(dir, 'cert.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-days', '2', '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost',
    '-keyout', keyFile, '-out', certFile
  ], { stdio: 'ignore' });

  const requests = [];
  const waiting = new Map();
  const released = new Set();
  let restarts = 0;
  let abandonedStreams = 0;
  let port = 0;
  const stream = streamBody();

  const routes = {
    'GET /hello': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'X-Test': 'yes' });
      res.end('hello world');
    },
    'GET /stream': (req, res) => {
      res.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        'X-Length': String(stream.body.length),
        'X-Checksum': String(stream.sum)
      });
      let offset = 0;
      const next = () => {
        if (offset >= stream.body.length) return res.end();
        const piece = stream.body.subarray(offset, offset + 64 * 1024);
        offset += piece.length;
        if (res.write(piece)) setTimeout(next, 2);
        else res.once('drain', next);
      };
      next();
    },
    'POST /echo': (req, res, body) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({
        method: req.method,
        body: body.toString('utf8'),
        contentType: req.headers['content-type'] ?? '',
        custom: req.headers['x-custom'] ?? ''
      }));
    },
    'GET /redirect-in': (req, res) => {
      res.writeHead(302, { Location: '/hello' });
      res.end();
    },
    'GET /redirect-out': (req, res) => {
      res.writeHead(302, { Location: `https://127.0.0.1:${port}/hello` });
      res.end();
    },
    'GET /empty': (req, res) => {
      res.writeHead(204);
      res.end();
    },
    'GET /endless': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      const timer = setInterval(() => res.write('data: tick\n\n'), 20);
      res.on('close', () => {
        clearInterval(timer);
        abandonedStreams++;
      });
    },
    'GET /login': (req, res) => {
      res.writeHead(204, {
        'Set-Cookie': `sid=${randomBytes(16).toString('hex')}; Path=/; Secure; HttpOnly; SameSite=Lax`
      });
      res.end();
    },
    'GET /whoami': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end(req.headers.cookie ?? '');
    },
    'GET /restart-count': (req, res) => {
      restarts++;
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end(String(restarts));
    }
  };

  const server = https.createServer(
    { key: readFileSync(keyFile), cert: readFileSync(certFile) },
    (req, res) => {
      const chunks = [];
      req.on('data', (chunk) => chunks.push(chunk));
      req.on('end', () => {
        const path = new URL(req.url, 'https://localhost').pathname;
        requests.push({ method: req.method, path, host: req.headers.host ?? '', cookie: req.headers.cookie ?? '' });
        const wait = /^\/wait\/([\w-]+)$/.exec(path);
        if (req.method === 'GET' && wait) {
          const answer = () => {
            res.writeHead(200, { 'Content-Type': 'text/plain' });
            res.end(wait[1]);
          };
          if (released.has(wait[1])) answer();
          else waiting.set(wait[1], [...(waiting.get(wait[1]) ?? []), answer]);
          return;
        }
        const route = routes[`${req.method} ${path}`];
        if (route) return route(req, res, Buffer.concat(chunks));
        res.writeHead(404, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ success: false, error: 'Not found' }));
      });
    }
  );
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;

  return {
    origin: `https://localhost:${port}`,
    certFile,
    requests,
    abandonedStreams: () => abandonedStreams,
    // Answers the page's `/wait/{name}` request (now or when it comes).
    release(name) {
      released.add(name);
      for (const answer of waiting.get(name) ?? []) answer();
      waiting.delete(name);
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    }
  };
}
