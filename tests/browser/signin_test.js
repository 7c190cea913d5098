'use strict';
// Sign-in in a real browser: headless chromium (Debian's) driven by playwright-core through the
// development service's login and register pages, back to a listener on 127.0.0.1 that plays
// the launcher's part. Prints what it checks, never a code, ticket or password.
//
//   node signin_test.js --service BIN --release BIN --keys DEV_KEYS_DIR

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

function options() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['service', 'release', 'keys']) if (!out[name]) throw new Error(`--${name} is required`);
  return out;
}

const randomHex = () => crypto.randomBytes(32).toString('hex');

// A data folder made with the release tool: a small sealed release, hub documents, one account.
function makeDataFolder(release, root, account) {
  const run = (args, input) => childProcess.execFileSync(release, args, { input, stdio: ['pipe', 'ignore', 'pipe'] });
  fs.writeFileSync(path.join(root, 'game'), '#!/bin/sh\necho game\n', { mode: 0o755 });
  fs.writeFileSync(path.join(root, 'launcher'), '#!/bin/sh\necho launcher\n', { mode: 0o755 });
  fs.writeFileSync(path.join(root, 'Quillmere.icns'), 'icns');
  const app = path.join(root, 'Quillmere.app');
  const data = path.join(root, 'data');
  run(['bundle', 'game', '--executable', path.join(root, 'game'), '--icon', path.join(root, 'Quillmere.icns'),
       '--version', '1.0', '--out', app]);
  run(['seal', app]);
  run(['publish', '--data', data, '--game-bundle', app, '--launcher', path.join(root, 'launcher'),
       '--version', '1.0', '--revision', '1', '--launcher-build', '16']);
  fs.writeFileSync(path.join(data, 'status.json'), '{"players":1,"capacity":10}');
  fs.writeFileSync(path.join(data, 'news.json'), '[]');
  run(['account', data, account.username], account.password + '\n');
  return data;
}

// Starts the service and resolves with its port once it says it is listening.
function startService(program, data) {
  const child = childProcess.spawn(program, ['--port', '0', '--data', data], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /^listening on 127\.0\.0\.1:(\d+)\n/.exec(out);
      if (match) resolve({ child, port: Number(match[1]), log: () => log });
    });
    child.on('exit', (code) => reject(new Error(`the service ended (${code}): ${log}`)));
  });
}

// The launcher's loopback listener: records each callback and answers with a small page. Other
// requests the browser makes on its own (the favicon) are answered but not recorded.
function startListener() {
  const requests = [];
  const server = http.createServer((req, res) => {
    if (req.url.startsWith('/callback')) requests.push({ url: req.url, host: req.headers.host });
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', Connection: 'close' });
    res.end('<!doctype html><title>Quillmere</title><p>You\'re signed in.</p>');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, port: server.address().port, requests }));
  });
}

function exchange(port, ca, body) {
  return new Promise((resolve, reject) => {
    const req = https.request({ host: '127.0.0.1', port, path: '/api/auth/exchange', method: 'POST', ca,
                                headers: { 'Content-Type': 'application/json' } }, (res) => {
      let text = '';
      res.on('data', (c) => { text += c; });
      res.on('end', () => resolve({ status: res.statusCode, body: text }));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

// Chromium trusts exactly the development server's key, not any certificate at all.
function serverKeyPin(keys) {
  const cert = new crypto.X509Certificate(fs.readFileSync(path.join(keys, 'server.pem')));
  const spki = cert.publicKey.export({ type: 'spki', format: 'der' });
  return crypto.createHash('sha256').update(spki).digest('base64');
}

async function waitFor(condition, what, ms = 15000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function main() {
  const opt = options();
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-browser-'));
  const account = { username: 'nimue', password: randomHex().slice(0, 16) };
  let service;
  let listener;
  let browser;
  try {
    const data = makeDataFolder(opt.release, root, account);
    service = await startService(opt.service, data);
    listener = await startListener();
    const ca = fs.readFileSync(path.join(opt.keys, 'ca.pem'));
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: [`--ignore-certificate-errors-spki-list=${serverKeyPin(opt.keys)}`],
    });
    const page = await browser.newPage();
    const site = `https://127.0.0.1:${service.port}`;

    const attempt = () => {
      const verifier = randomHex();
      const challenge = crypto.createHash('sha256').update(verifier).digest('base64url');
      const state = randomHex();
      return { verifier, challenge, state, query: `port=${listener.port}&state=${state}&code_challenge=${challenge}` };
    };

    // Signs in on a page and returns the code the listener received with the same state.
    async function signIn(pagePath, username, password, a) {
      const before = listener.requests.length;
      await page.goto(`${site}/${pagePath}?${a.query}`);
      await page.fill('#username', username);
      await page.fill('#password', password);
      await page.click('#submit');
      await waitFor(() => listener.requests.length > before, 'the callback');
      const request = listener.requests[before];
      const match = /^\/callback\?code=([0-9a-f]{64})&state=([0-9a-f]{64})$/.exec(request.url);
      assert.ok(match, 'the callback carries a code and a state');
      assert.equal(match[2], a.state, 'the state comes back unchanged');
      assert.equal(request.host, `127.0.0.1:${listener.port}`);
      return match[1];
    }

    // 1. Log in: the redirect reaches the listener, and its code buys a ticket for this player.
    const first = attempt();
    const code = await signIn('login', account.username, account.password, first);
    const granted = await exchange(service.port, ca, { code, port: listener.port, verifier: first.verifier });
    assert.equal(granted.status, 200);
    assert.equal(JSON.parse(granted.body).username, account.username);
    console.log('ok - login form redirects to the loopback listener with a code and the same state');

    // 2. A wrong password shows the form again with a notice and never reaches the listener.
    const before = listener.requests.length;
    const wrong = attempt();
    await page.goto(`${site}/login?${wrong.query}`);
    await page.fill('#username', account.username);
    await page.fill('#password', 'not-the-password');
    await page.click('#submit');
    await page.waitForSelector('.notice');
    assert.match(await page.textContent('.notice'), /Wrong user name or password\./);
    assert.equal(new URL(page.url()).port, String(service.port));
    assert.equal(listener.requests.length, before);
    console.log('ok - a wrong password gets a clear page and no redirect');

    // 3. Registering from the login page's link creates the account and signs in at once.
    const third = attempt();
    await page.goto(`${site}/login?${third.query}`);
    await page.click('#switch');
    await page.waitForURL((u) => u.pathname === '/register');
    const before3 = listener.requests.length;
    await page.fill('#username', 'vivienne_2');
    await page.fill('#password', 'lake-of-stars');
    await page.click('#submit');
    await waitFor(() => listener.requests.length > before3, 'the callback after registering');
    assert.match(listener.requests[before3].url, new RegExp(`^/callback\\?code=[0-9a-f]{64}&state=${third.state}$`));
    console.log('ok - registration signs the new player in');

    // 4. A link without a valid launcher query says so.
    const response = await page.goto(`${site}/login?port=80&state=x`);
    assert.equal(response.status(), 400);
    assert.match(await page.textContent('.notice'), /This sign-in link is not valid\./);
    console.log('ok - an invalid sign-in link gets a clear page');
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (listener) listener.server.close();
    if (service) service.child.kill('SIGTERM');
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(`not ok - ${String(e && e.message).split('\n')[0].replace(/code=[0-9a-f]+/g, 'code=…')}`);
  process.exit(1);
});
