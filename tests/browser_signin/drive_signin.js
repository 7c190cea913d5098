'use strict';
// The player's browser for the sign-in test: opens the sign-in page it is given in headless
// chromium, fills in the form, follows the site back to the launcher's listener and writes what
// the final page says to the job's result file. Prints nothing: the callback address holds the
// one-time code.
//
//   node drive_signin.js URL JOB.json
//   JOB.json: {"playwright": dir, "username": …, "password": …, "result": file}

const fs = require('fs');

const [url, jobPath] = process.argv.slice(2);
const job = JSON.parse(fs.readFileSync(jobPath, 'utf8'));
const { chromium } = require(job.playwright);

// Error texts may quote addresses; never let a code reach the result file.
const scrub = (text) => String(text).split('\n')[0].replace(/code=[0-9A-Za-z]+/g, 'code=…');

function finish(outcome) {
  fs.writeFileSync(job.result + '.part', JSON.stringify(outcome));
  fs.renameSync(job.result + '.part', job.result);
}

(async () => {
  let outcome;
  let browser;
  try {
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
    // The development service's certificate comes from the development CA, which this fresh
    // profile does not know; the launcher's own client is the one that pins it.
    const context = await browser.newContext({ ignoreHTTPSErrors: true });
    const page = await context.newPage();
    await page.goto(url, { timeout: 30000 });
    await page.fill('#username', job.username);
    await page.fill('#password', job.password);
    const back = page.waitForURL(
      (u) => u.protocol === 'http:' && u.hostname === '127.0.0.1' && u.pathname === '/callback',
      { timeout: 30000 });
    await page.click('#submit');
    await back;
    outcome = {
      ok: true,
      title: await page.title(),
      heading: (await page.textContent('h1')).trim(),
      message: (await page.textContent('p')).trim(),
    };
  } catch (e) {
    outcome = { ok: false, error: scrub(e && e.message) };
  } finally {
    if (browser) await browser.close().catch(() => {});
  }
  finish(outcome);
})();
