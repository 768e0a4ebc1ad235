// Opens the probe page in headless Chromium and checks what its transport got from the server.
//   node check.mjs URL PUPPETEER_MODULE
const [url, puppeteerPath] = process.argv.slice(2);
const { default: puppeteer } = await import(puppeteerPath);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});
const got = {};
try {
  const page = await browser.newPage();
  page.on('console', (m) => {
    const t = m.text().split(' ');
    if (t[0] === 'PROBE') got[t[1]] = {status: t[2], rest: t.slice(3).join(' ')};
  });
  await page.goto(url);
  for (let i = 0; i < 100 && Object.keys(got).length < 4; i++)
    await new Promise((r) => setTimeout(r, 100));
} finally {
  await browser.close();
}
const faults = [];
const origin = new URL(url).origin;
if (!got.settings || got.settings.status !== origin)
  faults.push(`settings: want the page's origin ${origin}, got ${JSON.stringify(got.settings)}`);
if (!got.find || got.find.status !== '200' || !got.find.rest.includes('"count"'))
  faults.push(`signed find: ${JSON.stringify(got.find)}`);
if (!got.create || got.create.status !== '201' || !got.create.rest.includes('writeSecret'))
  faults.push(`signed create: ${JSON.stringify(got.create)}`);
if (!got.closed || got.closed.status !== '0')
  faults.push(`a closed port must give status 0: ${JSON.stringify(got.closed)}`);
for (const f of faults) console.error('web-http: ' + f);
console.log(faults.length ? 'web-http: FAILED' : 'web-http: the page reached its server: ' +
            'keys, a signed find (200), a signed create (201), a closed port (0)');
process.exit(faults.length ? 1 : 0);
