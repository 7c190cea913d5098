'use strict';
// The player's web browser in the end-to-end tests: the launcher's browser command hands it the
// sign-in page; headless chromium (Debian's) opens it, the player's name and password go into the
// form, and the site sends the browser back to the launcher. What the last page said goes to the
// job's result file. Prints nothing: the callback address holds the one-time code.
//
//   node player_browser.js URL JOB.json
//   JOB.json: {"playwright": dir, "username": …, "password": …, "result": file, "hold": file?}
//
// With "hold", the site's answer to the form (the redirect to the launcher) is kept back: the
// driver writes HOLD.held and waits for HOLD.release before the browser follows it, so that a
// test can change the world in between.

const fs = require('fs');

const [url, jobPath] = process.argv.slice(2);
const job = JSON.parse(fs.readFileSync(jobPath, 'utf8'));
const { chromium } = require(job.playwright);

const scrub = (text) => String(text).split('\n')[0].replace(/code=[0-9A-Za-z]+/g, 'code=…');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function finish(outcome) {
  fs.writeFileSync(job.result + '.part', JSON.stringify(outcome));
  fs.renameSync(job.result + '.part', job.result);
}

async function holdTheRedirect(page) {
  await page.route((u) => u.pathname === '/login' || u.pathname === '/register', async (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    const answer = await route.fetch({ maxRedirects: 0 });
    fs.writeFileSync(job.hold + '.held', '');
    while (!fs.existsSync(job.hold + '.release')) await sleep(50);
    await route.fulfill({ response: answer });
  });
}

(async () => {
  let outcome;
  let browser;
  try {
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
    // The service's certificate comes from the development CA, which this fresh profile does
    // not know; the launcher's own client is the one that pins it.
    const context = await browser.newContext({ ignoreHTTPSErrors: true });
    const page = await context.newPage();
    if (job.hold) await holdTheRedirect(page);
    await page.goto(url, { timeout: 30000 });
    await page.fill('#username', job.username);
    await page.fill('#password', job.password);
    const back = page.waitForURL(
      (u) => u.protocol === 'http:' && u.hostname === '127.0.0.1' && u.pathname === '/callback',
      { timeout: 60000 });
    await page.click('#submit');
    await back;
    outcome = { ok: true, message: (await page.textContent('p')).trim() };
  } catch (e) {
    outcome = { ok: false, error: scrub(e && e.message) };
  } finally {
    if (browser) await browser.close().catch(() => {});
  }
  finish(outcome);
})();
