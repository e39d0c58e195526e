// The page in a real browser: serves the built folder on 127.0.0.1, drives
// headless Chromium through the DevTools protocol (playwright-core), and
// compares what the page shows and downloads with what the zavro program
// writes for the same files and options.
//   node browser_test.mjs <site folder> <zavro binary> <examples folder> <output folder>
// Exits 77 when no Chromium is found.
import { chromium } from 'playwright-core';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [siteDir, zavroBinary, examplesDir, outDir] = process.argv.slice(2);
const SKIP = 77;

function findChromium() {
  if (process.env.ZAVRO_CHROMIUM) return process.env.ZAVRO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// ---- results ------------------------------------------------------------

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed += 1;
    console.log('ok - ' + name);
  } else {
    failed += 1;
    console.log('FAIL - ' + name + (detail ? '\n' + detail : ''));
  }
}

// Shows where two texts first differ.
function difference(expected, actual) {
  let i = 0;
  while (i < expected.length && i < actual.length && expected[i] === actual[i]) i++;
  const show = (s) => JSON.stringify(s.slice(Math.max(0, i - 60), i + 60));
  return '  first difference at ' + i + '\n  expected: ' + show(expected) + '\n  actual:   ' + show(actual);
}

function same(name, expected, actual) {
  check(name, expected === actual, expected === actual ? '' : difference(expected, actual));
}

// The date of a listing's page header depends on the clock.
const maskDates = (s) => s.replace(/[A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}/g, '<date>');
const lf = (s) => s.replace(/\r\n/g, '\n');

// ---- the native program -------------------------------------------------

function native(files, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zavro-web-'));
  for (const f of files) {
    fs.mkdirSync(path.dirname(path.join(dir, f.name)), { recursive: true });
    fs.writeFileSync(path.join(dir, f.name), f.text);
  }
  const env = { ...process.env };
  delete env.ZAVRO;
  delete env.SOURCE_DATE_EPOCH;
  const r = spawnSync(zavroBinary, args, { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const outputs = {};
  for (const name of fs.readdirSync(dir))
    if (!files.some((f) => f.name === name || f.name.startsWith(name + '/'))) outputs[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, { recursive: true, force: true });
  return { code: r.status, stdout: r.stdout.toString('utf8'), stderr: r.stderr.toString('utf8'), outputs };
}

// ---- the server ---------------------------------------------------------

function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    const timer = setTimeout(() => reject(new Error('http.server did not start: ' + text)), 20000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ server, base: 'http://127.0.0.1:' + m[1] + '/' });
      }
    });
    server.on('exit', (code) => reject(new Error('http.server ended with ' + code + ': ' + text)));
  });
}

// ---- the page -----------------------------------------------------------

// The rows that a pane of text shows (it holds only those in view, and
// says how many it has), and the other panes' contents.
async function paneTexts(page) {
  return page.evaluate(() => {
    const rows = (id) => {
      const el = document.getElementById(id);
      return { count: Number(el.dataset.rows || 0), shown: [...el.querySelectorAll('.tv-row')].map((r) => r.textContent) };
    };
    return {
      listing: rows('listing'),
      console: rows('console'),
      object: rows('object'),
      errors: document.getElementById('console-err').textContent,
      exit: document.getElementById('exit-code').textContent,
      listingName: document.getElementById('listing-name').textContent,
      objectName: document.getElementById('object-name').textContent,
      mapBlocks: [...document.querySelectorAll('#memmap .block')].map((b) => b.dataset.range),
      runs: Number(document.body.dataset.runs || 0),
      assemblerRuns: Number(document.body.dataset.assemblerRuns || 0),
    };
  });
}

// A pane of text shows the expected text: as many rows as it has lines, and
// the first rows in view are its first lines.
function samePane(name, expected, pane) {
  const lines = expected === '' ? [] : expected.replace(/\n$/, '').split('\n');
  same(`${name}: rows`, lines.length, pane.count);
  same(`${name}: rows in view`, lines.slice(0, pane.shown.length).join('\n'), pane.shown.join('\n'));
}

// One assembly is one run of the assembler: the error links come from its
// result, not from a second run.
async function assemble(page, how) {
  const before = await paneTexts(page);
  if (how === 'keys') await page.keyboard.press('Control+Enter');
  else await page.click('#assemble');
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, before.runs);
  const after = await paneTexts(page);
  check('one run of the assembler for an assembly', after.assemblerRuns === before.assemblerRuns + 1,
    `  ${after.assemblerRuns - before.assemblerRuns} runs`);
}

// Chromium lets one page start only a few downloads in quick succession and
// silently drops the rest, so each download is followed by a pause.
// The pane of the button is brought to the front first.
async function downloadBytes(page, button) {
  const pane = await page.$eval(button, (b) => b.closest('.pane')?.id);
  if (pane) await page.click(`.tab[data-pane="${pane}"]`);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  const got = { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
  await page.waitForTimeout(1200);
  return got;
}

async function setOptions(page, o) {
  await page.check(`input[name=format][value=${o.format || 'hex'}]`);
  await page.setChecked('#opt-listing', o.listing !== false);
  await page.setChecked('#opt-debug', !!o.debug);
  await page.fill('#opt-offset', o.offset || '');
  await page.fill('#opt-extra', o.extra || '');
}

// A main file whose name begins with "-" is given as ./name, as a shell
// user would; the assembler takes any other "-" word for options.
function nativeArguments(main, o) {
  const base = main.replace(/\.a85$/, '');
  const args = [base.startsWith('-') ? './' + base : base];
  if (o.format === 'bin') args.push('-b');
  if (o.format === 'mot') args.push('-m');
  if (o.listing === false) args.push('-l');
  if (o.debug) args.push('-d');
  if (o.offset) args.push('-0' + o.offset);
  return args.concat(o.extra ? o.extra.split(/\s+/).filter(Boolean) : []);
}

// Assembles what the page holds and compares every pane and download with
// the native program's run on the same files.
async function compareWithNative(page, label, files, options, how) {
  await setOptions(page, options);
  await assemble(page, how);
  const shown = await paneTexts(page);
  const args = nativeArguments(files[0].name, options);
  const expected = native(files, args);
  const cmdline = await page.textContent('#cmdline');
  const quoted = args.map((w) => (/\s/.test(w) ? `'${w}'` : w));
  same(`${label}: command line shown`, 'zavro ' + quoted.join(' '), cmdline);
  same(`${label}: exit code`, 'exit code ' + expected.code, shown.exit);
  samePane(`${label}: console`, expected.stdout, shown.console);
  same(`${label}: error stream`, expected.stderr, shown.errors);

  const outputs = Object.keys(expected.outputs);
  const listingName = outputs.find((n) => n.endsWith('.lst'));
  const objectName = outputs.find((n) => !n.endsWith('.lst'));
  if (listingName) {
    const lst = expected.outputs[listingName].toString('utf8');
    samePane(`${label}: listing pane`, maskDates(lf(lst)), { ...shown.listing, shown: shown.listing.shown.map(maskDates) });
    const dl = await downloadBytes(page, '#dl-listing');
    same(`${label}: downloaded listing name`, listingName, dl.name);
    same(`${label}: downloaded listing`, maskDates(lst), maskDates(dl.bytes.toString('utf8')));
  }
  if (objectName) {
    const obj = expected.outputs[objectName];
    if (obj.length > 0) {
      const dl = await downloadBytes(page, '#dl-object');
      same(`${label}: downloaded object file name`, objectName, dl.name);
      check(`${label}: downloaded object file bytes`, obj.equals(dl.bytes),
        difference(obj.toString('latin1'), dl.bytes.toString('latin1')));
      if (!objectName.endsWith('.bin')) {
        samePane(`${label}: object pane`, lf(obj.toString('utf8')), shown.object);
        same(`${label}: memory map of the records`, hexRanges(obj.toString('latin1'), objectName).join(' '), shown.mapBlocks.join(' '));
      }
    } else {
      check(`${label}: empty object file, no download`, await page.isDisabled('#dl-object'));
    }
  }
  return expected;
}

// The address ranges [first-last] that the data records of an Intel HEX or
// S-record file load, merged where they touch.
function hexRanges(text, name) {
  const ranges = [];
  for (const line of text.split(/\r?\n/)) {
    let m;
    if (name.endsWith('.hex') && (m = /^:([0-9A-F]{2})([0-9A-F]{4})00/i.exec(line)))
      ranges.push([parseInt(m[2], 16), parseInt(m[2], 16) + parseInt(m[1], 16)]);
    else if (name.endsWith('.mot') && (m = /^S1([0-9A-F]{2})([0-9A-F]{4})/i.exec(line)))
      ranges.push([parseInt(m[2], 16), parseInt(m[2], 16) + parseInt(m[1], 16) - 3]);
  }
  ranges.sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const r of ranges) {
    const last = merged[merged.length - 1];
    if (last && r[0] <= last[1]) last[1] = Math.max(last[1], r[1]);
    else merged.push(r);
  }
  const hex4 = (v) => v.toString(16).toUpperCase().padStart(4, '0');
  return merged.map(([a, e]) => hex4(a) + '-' + hex4(e - 1));
}

// The editor's text, as the lines it shows (the test's files are short
// enough to be shown whole).
async function editorText(page) {
  return page.evaluate(() => [...document.querySelectorAll('#editor .cm-line')].map((l) => l.textContent).join('\n'));
}

// Replaces the text of the file shown in the editor.
async function setEditorText(page, text) {
  await page.click('#editor .cm-content');
  await page.keyboard.press('Control+A');
  if (text === '') await page.keyboard.press('Delete');
  else await page.keyboard.insertText(text);
}

// Replaces the page's files by the given ones through the tab bar.
async function enterFiles(page, files, typed) {
  await page.click('#new-program');
  await page.dblclick('#tabs .tab >> nth=0');
  await page.fill('#tabs input', files[0].name);
  await page.press('#tabs input', 'Enter');
  for (let i = 0; i < files.length; i++) {
    if (i > 0) {
      await page.click('#add-tab');
      await page.fill('#tabs input', files[i].name);
      await page.press('#tabs input', 'Enter');
    }
    await page.click(`#tabs .tab[data-name="${files[i].name}"]`);
    if (typed) {
      await page.click('#editor .cm-content');
      await page.keyboard.type(files[i].text);
    } else {
      await setEditorText(page, files[i].text);
    }
  }
}

// Where the editor's cursor is: the tab, the line (the line number that
// the gutter marks as the cursor's) and whether the editor has the focus.
async function cursor(page) {
  return page.evaluate(() => ({
    tab: document.querySelector('#tabs .tab.active').dataset.name,
    line: Number(document.querySelector('#editor .cm-lineNumbers .cm-activeLineGutter').textContent),
    focused: document.activeElement === document.querySelector('#editor .cm-content'),
  }));
}

// Each error link of a pane must put the cursor on the line that the
// native program names for that error (file:line, from a run with -a).
async function checkErrorLinks(page, label, files, options, pane) {
  const quiet = native(files, nativeArguments(files[0].name, options).concat(['-a']));
  const places = [...quiet.stdout.matchAll(/^(.*):(\d{4,}):ERROR /gm)].map((m) => ({ file: m[1], line: +m[2] }));
  await page.click(`.tab[data-pane="${pane}-pane"]`);
  const links = page.locator(`#${pane} a.error-link`);
  const count = await links.count();
  check(`${label}: one link for each error in the ${pane} pane`, count === places.length && places.length > 0,
    `  ${count} links, ${places.length} errors`);
  for (let i = 0; i < Math.min(count, places.length); i++) {
    const text = await links.nth(i).textContent();
    check(`${label}: ${pane} link ${i + 1} is an error line`, /^\*\* ERROR Line |:\d{4,}:ERROR /.test(text), '  ' + text);
    await links.nth(i).click();
    const at = await cursor(page);
    const want = places[i];
    const wantTab = want.file === files[0].name.replace(/\.a85$/, '') + '.a85' ? files[0].name : want.file;
    check(`${label}: ${pane} link ${i + 1} goes to ${want.file} line ${want.line}`,
      at.tab === wantTab && at.line === want.line && at.focused, '  cursor: ' + JSON.stringify(at));
  }
}

// ---- the cases ----------------------------------------------------------

function examples() {
  const names = fs.readdirSync(examplesDir).sort();
  const includes = (text) => [...text.matchAll(/^\S*\s+(?:INCLUDE|include)\s+([^\s;]+)/gm)].map((m) => m[1]);
  return names.filter((n) => n.endsWith('.a85')).map((main) => {
    const files = [];
    const pending = [main];
    while (pending.length > 0) {
      const name = pending.shift();
      if (files.some((f) => f.name === name) || !names.includes(name)) continue;
      const text = fs.readFileSync(path.join(examplesDir, name), 'utf8');
      files.push({ name, text });
      pending.push(...includes(text));
    }
    // The options of the command in the program's leading comment.
    const lead = files[0].text.split('\n').filter((l, i, all) => all.slice(0, i + 1).every((k) => k.startsWith(';')));
    const command = lead.map((l) => new RegExp('zavro +' + main.replace(/\.a85$/, '') + '((?: +-\\S+)*)').exec(l)).find(Boolean);
    const options = {};
    for (const w of command ? command[1].trim().split(/ +/).filter(Boolean) : []) {
      if (w === '-b') options.format = 'bin';
      else if (w === '-m') options.format = 'mot';
      else if (w.startsWith('-0')) options.offset = w.slice(2);
      else options.extra = ((options.extra || '') + ' ' + w).trim();
    }
    return { main, files, options };
  });
}

const ERROR_PROGRAM = [
  '; errors on lines 3, 4 and 6',
  '\tORG\t100H',
  '\tMVI\tA,NOWHERE',
  '\tFROB\tA',
  '\tDB\t1,2,3',
  '\tLXI\tH,',
  '\tEND',
  '',
].join('\n');

const INCLUDE_MAIN = [
  '; a program with an include file, listed in pages with a dated header',
  '\tTITLE\tWith an include file',
  '\tPAGELENGTH\t40',
  '\tORG\t0F000H',
  '\tINCLUDE\tports.inc',
  '\tMVI\tA,BADNAME',
  '\tOUT\tDATA',
  '\tDSEG',
  '\tORG\t8000H',
  'BUF:\tDS\t20H',
  '\tEND',
  '',
].join('\n');
const INCLUDE_FILE = [
  '; port addresses',
  'DATA\tEQU\t10H',
  '\tXYZZY',
  'STAT\tEQU\t11H',
  '',
].join('\n');

// ---- projects: files, .zip in and out, names, tabs ------------------------

// A .zip of [{name, bytes}] made by Python's zipfile, and the files of one.
function makeZip(file, entries) {
  const r = spawnSync('python3', ['-c', `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in json.load(sys.stdin):
        z.writestr(name, base64.b64decode(data))
`, file], { input: JSON.stringify(entries.map((e) => [e.name, Buffer.from(e.bytes).toString('base64')])) });
  if (r.status !== 0) throw new Error('zipfile: ' + r.stderr);
}

function unzip(file) {
  const r = spawnSync('python3', ['-c', `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps([[i.filename, base64.b64encode(z.read(i)).decode()] for i in z.infolist()]))
`, file]);
  if (r.status !== 0) throw new Error('zipfile: ' + r.stderr);
  return JSON.parse(r.stdout).map(([name, data]) => ({ name, bytes: Buffer.from(data, 'base64') }));
}

const tabNames = (page) => page.$$eval('#tabs .tab', (els) => els.map((e) => e.dataset.name).join(' '));

// A project of several files in a folder of a .zip: a main file that
// includes a file of a subfolder, a file with CR LF line ends and one that
// is no UTF-8 (Latin-1 in a comment), and a binary file that is left out.
const ZIP_FILES = [
  { name: 'proj/boot.a85', text: '; boot - the main file\r\n\tORG\t0\r\n\tINCLUDE\tlib/io.inc\r\n\tINCLUDE\tdata.inc\r\nSTART:\tCALL\tPUTC\r\n\tJMP\tSTART\r\n\tEND\r\n' },
  { name: 'proj/lib/io.inc', text: '; console output\nPUTC:\tOUT\t1\n\tRET\n' },
  { name: 'proj/data.inc', bytes: Buffer.from('; donn\xe9es (Latin-1)\nMSG:\tDB\t\'caf\xe9\',0\n', 'latin1') },
  { name: 'proj/notes.bin', bytes: Buffer.from([0, 1, 2, 0, 255, 0]) },
].map((f) => ({ name: f.name, bytes: f.bytes || Buffer.from(f.text, 'utf8') }));

async function projectCases(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zavro-web-zip-'));
  try {
    const zipFile = path.join(dir, 'proj.zip');
    makeZip(zipFile, ZIP_FILES);
    await page.setInputFiles('#file-input', zipFile);
    await page.waitForFunction(() => document.querySelector('#tabs .tab').dataset.name === 'boot.a85');
    same('a .zip opens as tabs, the main file first, its folder dropped, the binary left out',
      'boot.a85 lib/io.inc data.inc', await tabNames(page));
    const files = ZIP_FILES.filter((f) => !f.name.endsWith('.bin')).map((f) => ({ name: f.name.slice(5), text: f.bytes }));
    const nativeFiles = files.map((f) => ({ name: f.name, text: f.text }));
    await compareWithNative(page, 'project from a .zip', nativeFiles, {});
    const dl = await downloadBytes(page, '#download-zip');
    same('the project downloads as a .zip named after the main file', 'boot.zip', dl.name);
    const back = path.join(dir, 'back.zip');
    fs.writeFileSync(back, dl.bytes);
    const unpacked = unzip(back);
    same('the downloaded .zip holds the files by name', files.map((f) => f.name).join(' '), unpacked.map((f) => f.name).join(' '));
    check('the downloaded .zip unpacks to the same bytes', files.every((f, i) => unpacked[i] && Buffer.compare(f.text, unpacked[i].bytes) === 0));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // Keyboard: the file tabs are reached with Tab, move with the arrows,
  // rename with F2; Delete removes a tab and Undo brings it back.
  await page.focus('#tabs .tab.active');
  await page.keyboard.press('ArrowRight');
  same('ArrowRight on a tab shows the next file', 'lib/io.inc', await page.$eval('#tabs .tab.active', (t) => t.dataset.name));
  check('the tab shown has the focus', await page.evaluate(() => document.activeElement === document.querySelector('#tabs .tab.active')));
  await page.keyboard.press('F2');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('lib/io file.inc');
  await page.keyboard.press('Enter');
  same('F2 renames a tab; a blank in a name is accepted', 'boot.a85 lib/io file.inc data.inc', await tabNames(page));
  await page.keyboard.press('F2');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('a\\b');
  await page.keyboard.press('Enter');
  check('a name with a backslash is refused with a message', /backslash/.test(await page.textContent('#status')));
  await page.keyboard.press('Escape');
  same('the refused name is not taken', 'boot.a85 lib/io file.inc data.inc', await tabNames(page));
  await page.focus('#tabs .tab[data-name="data.inc"]');
  await page.keyboard.press('Delete');
  same('Delete on a tab removes the file', 'boot.a85 lib/io file.inc', await tabNames(page));
  await page.click('.notice[data-key=removed] button');
  same('Undo brings the removed file back in its place', 'boot.a85 lib/io file.inc data.inc', await tabNames(page));
  await page.click('#tabs .tab[data-name="data.inc"]');
  check('the file brought back has its text', (await editorText(page)).includes('MSG:'));

  // Escape, then Tab, leaves the editor; Tab alone types a tab.
  await page.click('#editor .cm-content');
  await page.keyboard.press('Tab');
  check('Tab in the editor types a tab', await page.evaluate(() => document.activeElement.classList.contains('cm-content')));
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  check('Escape then Tab leaves the editor', await page.evaluate(() => !document.activeElement.classList.contains('cm-content')));

  // A main file named like an option, and one with a blank: run as the
  // command line does with ./-l and 'my prog'.
  for (const name of ['-l.a85', 'my prog.a85']) {
    const files = [{ name, text: '\tORG\t100H\n\tMVI\tA,1\n\tEND\n' }];
    await enterFiles(page, files, false);
    await compareWithNative(page, `main file ${name}`, files, {});
  }
}

// ---- share link -----------------------------------------------------------

async function shareCases(page, newPage, base) {
  const files = [{ name: 'shared.a85', text: '\tORG\t200H\n\tINCLUDE\tpart.inc\n\tEND\n' }, { name: 'part.inc', text: '\tDB\t1,2,3\n' }];
  await enterFiles(page, files, false);
  await setOptions(page, { format: 'mot', extra: '-w8' });
  await page.click('#share');
  const url = await page.inputValue('#share-url');
  check('the share link holds the project in its fragment', url.startsWith(base + '#project='), '  ' + url.slice(0, 80));
  const other = await newPage();
  await other.goto(url);
  await other.waitForSelector('body[data-ready=true]');
  same('a share link opens the same files', 'shared.a85 part.inc', await tabNames(other));
  same('a share link opens the same options', 'zavro shared -m -w8', await other.textContent('#cmdline'));
  check('a shared project is read-only', await other.evaluate(() => document.body.dataset.readonly === 'true' &&
    document.querySelector('#editor .cm-content').getAttribute('aria-readonly') === 'true'));
  await other.reload();
  await other.waitForSelector('body[data-ready=true]');
  same('after a reload the link shows the same tabs', 'shared.a85 part.inc', await tabNames(other));
  same('after a reload the link shows the same options', 'zavro shared -m -w8', await other.textContent('#cmdline'));
  same('after a reload the link shows the same main file', files[0].text, await editorText(other));
  await other.click('#tabs .tab[data-name="part.inc"]');
  same('after a reload the link shows the same files', files[1].text, await editorText(other));
  await compareWithNative(other, 'shared project', files, { format: 'mot', extra: '-w8' });
  await other.click('.notice[data-key=link] button');
  await other.waitForSelector('body[data-readonly=false]');
  check('"Edit a copy" makes it editable and drops the fragment', await other.evaluate(() =>
    !document.querySelector('#editor .cm-content').hasAttribute('aria-readonly') && location.hash === ''));
  await other.context().close();

  // A project too large for a link is refused with a message.
  let noise = '';
  for (let i = 0, x = 12345; i < 60000; i++) { x = (Math.imul(x, 1103515245) + 12345) & 0x7fffffff; noise += String.fromCharCode(33 + (x >> 16) % 90); }
  await page.setInputFiles('#file-input', { name: 'noise.a85', mimeType: 'text/plain', buffer: Buffer.from('; ' + noise + '\n') });
  await page.waitForSelector('#tabs .tab[data-name="noise.a85"]');
  await page.click('#share');
  check('a project too large for a link is refused with a message', /too large for a link/.test(await page.textContent('#status')));
}

// ---- storage --------------------------------------------------------------

async function storageCases(newPage, base) {
  // A browser whose storage refuses every write: the page says so.
  const page = await newPage();
  await page.addInitScript(() => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  await page.goto(base);
  await page.waitForSelector('body[data-ready=true]');
  await page.click('#editor .cm-content');
  await page.keyboard.type('; an edit that cannot be kept\n');
  await page.waitForSelector('.notice[data-key=save]', { timeout: 5000 }).catch(() => null);
  const warning = await page.$('.notice[data-key=save]');
  check('a save that fails shows a warning', warning !== null && /could not be kept.*QuotaExceededError/.test(await warning.textContent()));
  await page.context().close();
}

// ---- long runs ------------------------------------------------------------

// Macros within macros: a few hundred bytes of source whose listing has
// millions of lines (with -w2, two bytes a row).
function macroTower(levels, data) {
  const lines = ['; macros within macros', 'M1\tMACRO', '\t' + data, '\tENDM'];
  for (let k = 2; k <= levels; k++) lines.push(`M${k}\tMACRO`, ...Array(8).fill(`\tM${k - 1}`), '\tENDM');
  lines.push('\tORG\t0', `\tM${levels}`, '\tEND', '');
  return lines.join('\n');
}

async function longRunCases(page, newPage, base) {
  // A run stopped by Cancel: the page is ready again at once.
  await enterFiles(page, [{ name: 'tower.a85', text: macroTower(7, 'DW\t' + Array(100).fill('0').join(',')) }], false);
  await setOptions(page, { extra: '-w2' });
  const before = (await paneTexts(page)).runs;
  await page.click('#assemble');
  await page.waitForSelector('#cancel:not([hidden])');
  await page.waitForTimeout(300);
  // From the click to the page being ready again, as the page measures it.
  const stopped = page.evaluate(() => new Promise((resolve) => {
    let t0 = 0;
    document.getElementById('cancel').addEventListener('click', () => { t0 = performance.now(); }, { capture: true, once: true });
    new MutationObserver((_, obs) => {
      if (t0 && !document.getElementById('assemble').disabled) {
        obs.disconnect();
        resolve(performance.now() - t0);
      }
    }).observe(document.body, { attributes: true, subtree: true });
  }));
  // The worker that runs it is ended, not left to finish.
  const worker = page.workers().find((w) => w.url().endsWith('/worker.js'));
  const ended = new Promise((resolve) => worker.once('close', () => resolve(true)));
  await page.click('#cancel');
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, before);
  const ms = Math.round(await stopped);
  check('Cancel ends the worker of the run', await Promise.race([ended, page.waitForTimeout(1000).then(() => false)]));
  console.log(`  (cancelled in ${ms} ms)`);
  check('Cancel stops a long run within 1 s', ms < 1000 && /Stopped/.test(await page.textContent('#status')), `  ${ms} ms`);
  await setOptions(page, {});
  await page.fill('#opt-extra', '');
  // The pane of a listing longer than it shows says so; the download has it all.
  const tower = [{ name: 'tower.a85', text: macroTower(6, 'DB\t' + Array(64).fill('0').join(',')) }];
  await enterFiles(page, tower, false);
  await setOptions(page, { extra: '-w2' });
  await assemble(page);
  const expected = native(tower, ['tower', '-w2']);
  const shown = await paneTexts(page);
  await page.click('.tab[data-pane="listing-pane"]');
  const last = await page.$eval('#listing', async (el) => {
    el.scrollTop = el.scrollHeight;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return [...el.querySelectorAll('.tv-row')].pop().textContent + ` (${el.scrollTop} of ${el.scrollHeight}, ${el.clientHeight} shown)`;
  });
  check('a listing of more rows than the pane holds is cut, with a note at its end', shown.listing.count === 500000 &&
    /^The pane shows the first 500,000 lines/.test(last), `  ${shown.listing.count} rows, last: ${last}`);
  const dl = await downloadBytes(page, '#dl-listing');
  same('the download of a cut listing is whole', maskDates(expected.outputs['tower.lst'].toString('latin1')),
    maskDates(dl.bytes.toString('latin1')));

  // Typing in a 2 MB source: the time from a key to the next frame.
  const line = '\tMVI\tA,12H\t\t; a line of a long source, to see the editor keep up\n';
  const big = '\tORG\t0\n' + line.repeat(Math.ceil(2e6 / line.length)) + '\tEND\n';
  await page.setInputFiles('#file-input', { name: 'long.a85', mimeType: 'text/plain', buffer: Buffer.from(big) });
  await page.waitForSelector('#tabs .tab[data-name="long.a85"]');
  await page.click('#editor .cm-content');
  await page.keyboard.press('Control+End');
  await page.evaluate(() => {
    window.keyDelays = [];
    document.addEventListener('keydown', () => {
      const t = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => window.keyDelays.push(performance.now() - t)));
    }, true);
  });
  await page.keyboard.type('; typed at the end of 2 MB', { delay: 30 });
  await page.waitForTimeout(200);
  const delays = (await page.evaluate(() => window.keyDelays)).sort((a, b) => a - b);
  const median = delays[Math.floor(delays.length / 2)];
  console.log(`  (typing in 2 MB: median ${median.toFixed(1)} ms, worst ${delays[delays.length - 1].toFixed(1)} ms a key)`);
  // Two frames are counted (the one that paints the key and the next), so
  // that the paint itself is inside; whole-text work on each key would take
  // half a second and more.
  check('typing in a 2 MB source keeps up (median under 50 ms from a key to its paint)', median < 50, `  median ${median} ms`);
  await enterFiles(page, [{ name: 'program.a85', text: '' }], false);
}

// ---- layout ---------------------------------------------------------------

async function layoutCases(newPage, base) {
  for (const [w, h, shot] of [[390, 844, 'web_page_phone.png'], [360, 740, null], [1440, 900, 'web_page_desktop.png']]) {
    const page = await newPage({ viewport: { width: w, height: h }, isMobile: w < 500, hasTouch: w < 500 });
    await page.goto(base);
    await page.waitForSelector('body[data-ready=true]');
    if (await page.isVisible('#menu-toggle')) await page.click('#menu-toggle');
    await page.selectOption('#examples', '0');
    await assemble(page);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    same(`${w}x${h}: no sideways scroll`, 0, wide);
    // Every control that matters can be brought into view, inside the width.
    for (const sel of ['#editor', '#assemble', '#run', '#listing', '#console', '.tab[data-pane=object-pane]', '.tab[data-pane=map-pane]',
      '.tab[data-pane=machine-pane]', '.tab[data-pane=terminal-pane]']) {
      const box = await page.locator(sel).first().evaluate((el) => {
        el.scrollIntoView({ block: 'center' });
        const r = el.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height };
      });
      check(`${w}x${h}: ${sel} is reachable`, box.height > 0 && box.left >= 0 && box.right <= w + 1 && box.top < h && box.bottom > 0,
        '  ' + JSON.stringify(box));
    }
    // The editor keeps its lines out from under the panes.
    const overlap = await page.evaluate(() => {
      const e = document.getElementById('source').getBoundingClientRect();
      const r = document.getElementById('results').getBoundingClientRect();
      return e.bottom > r.top && e.right > r.left && e.left < r.right;
    });
    check(`${w}x${h}: the panes do not cover the editor`, !overlap);
    if (shot) {
      if (await page.isVisible('#menu-toggle')) await page.click('#menu-toggle');
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: path.join(outDir, shot) });
    }
    // A long file name and the binary dump keep to the width.
    await page.dblclick('#tabs .tab >> nth=0');
    await page.fill('#tabs input', 'a-file-name-much-longer-than-any-tab-should-be-allowed-to-make-the-page-' + 'x'.repeat(60) + '.a85');
    await page.press('#tabs input', 'Enter');
    same(`${w}x${h}: a long file name makes no sideways scroll`, 0,
      await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth));
    if (w >= 1440) {
      await setOptions(page, { format: 'bin', offset: '0100H' });
      await assemble(page);
      await page.click('.tab[data-pane=object-pane]');
      check(`${w}x${h}: the binary dump's rows fit its pane, ASCII column included`, await page.$eval('#object', (el) =>
        el.scrollWidth <= el.clientWidth && /\S/.test([...el.querySelectorAll('.tv-row')][0].textContent.slice(58))));
    }
    await page.context().close();
  }
}

// ---- the help ---------------------------------------------------------------

// The manual that the Help link opens: every link in it leads to something
// the site holds (a place in the page, or a file), and its links to the
// example programs open them in the page.
async function helpCases(newPage, base) {
  const page = await newPage();
  await page.goto(base);
  await page.waitForSelector('body[data-ready=true]');
  same('Help opens the manual of the site', 'manual.html', await page.getAttribute('#help', 'href'));
  await page.goto(base + 'manual.html');
  const links = await page.$$eval('a[href]', (as) => as.map((a) => a.getAttribute('href')));
  const ids = new Set(await page.$$eval('[id]', (els) => els.map((e) => e.id)));
  const inside = links.filter((h) => h.startsWith('#'));
  const broken = inside.filter((h) => !ids.has(decodeURIComponent(h.slice(1))));
  check('every link inside the manual leads to a place in it', inside.length > 0 && broken.length === 0, '  ' + broken.join(' '));
  const files = [...new Set(links.filter((h) => !h.startsWith('#') && !/^(https?|mailto):/.test(h)).map((h) => h.split('#')[0]))];
  const missing = [];
  for (const f of files) if ((await page.request.get(base + f)).status() !== 200) missing.push(f);
  check('every other link of the manual leads to a file of the site', missing.length === 0, '  ' + missing.join(' '));
  const toExamples = links.filter((h) => h.startsWith('index.html#example='));
  check('the manual links to the examples', toExamples.length > 0);
  await page.click(`a[href="${toExamples[0]}"]`);
  await page.waitForSelector('body[data-ready=true]');
  check('its link to the examples shows the examples menu', await page.evaluate(() =>
    document.activeElement === document.getElementById('examples') && location.hash === ''));
  // A link to one example opens it (not the one a first visit shows).
  const one = await newPage();
  await one.goto(base + 'index.html#example=tables.a85');
  await one.waitForSelector('body[data-ready=true]');
  await one.waitForFunction(() => document.querySelector('#tabs .tab').dataset.name === 'tables.a85', null, { timeout: 5000 }).catch(() => {});
  same('a link to an example opens it', 'tables.a85', await tabNames(one));
  await page.context().close();
  await one.context().close();
}

// ---- running and debugging ----------------------------------------------

// What the CP/M examples print (the emulator test expects the same).
const CPM_OUTPUT = {
  'hellocpm.a85': 'Hello from zavro!\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n',
  'macros.a85': 'Macros from maclib.inc:\n**********\n',
  'tables.a85': 'Decimal: 1 22 333 4444 55555 65535\nHex: 0001 0016 014D 115C D903 FFFF\n?\n',
};

// Waits until the machine stops (or waits for input); returns why.
async function machineStops(page) {
  await page.waitForFunction(() => !['loading', 'running', 'stepping', undefined].includes(document.body.dataset.machine), null,
    { timeout: 20000 });
  return page.evaluate(() => document.body.dataset.machine);
}

async function machineView(page) {
  return page.evaluate(() => ({
    terminal: document.getElementById('terminal').textContent.replace(/\r\n?/g, '\n'),
    registers: document.getElementById('registers').textContent,
    tab: document.querySelector('#tabs .tab.active').dataset.name,
    step: [...document.querySelectorAll('#editor .cm-current-step')].map((l) => l.textContent).join('|'),
    status: document.getElementById('status').textContent,
  }));
}

// A breakpoint, the registers there, and the current line as it steps.
const STEP_PROGRAM = [
  '\tORG\t100H',
  'START:\tMVI\tA,12H',
  '\tMVI\tB,34H',
  '\tLXI\tH,5678H',
  '\tCALL\tSUB1',
  '\tINR\tA',
  '\tRET',
  'SUB1:\tMOV\tC,A',
  '\tRET',
  'MSG:\tDB\t"zavro"',
  '\tEND',
  '',
].join('\n');

// A click in the breakpoint gutter beside a line of the editor.
async function clickGutter(page, line) {
  const at = await page.evaluate((n) => {
    const row = document.querySelectorAll('#editor .cm-line')[n - 1].getBoundingClientRect();
    const gutter = document.querySelector('#editor .cm-breakpoint-gutter').getBoundingClientRect();
    return { x: gutter.left + gutter.width / 2, y: row.top + row.height / 2 };
  }, line);
  await page.mouse.click(at.x, at.y);
}

async function runCases(page) {
  // Every example runs: the CP/M ones print what they should and end; the
  // board programs run until they wait for input or halt (or are stopped).
  const all = examples();
  for (const [i, ex] of all.entries()) {
    await page.selectOption('#examples', String(i));
    await page.click('#run');
    let why = await Promise.race([machineStops(page), page.waitForTimeout(3000).then(() => null)]);
    if (why === null) {
      await page.click('#dbg-stop');
      why = await machineStops(page);
    }
    const view = await machineView(page);
    if (CPM_OUTPUT[ex.main]) {
      same(`${ex.main} runs as a CP/M program and ends`, 'ended', why);
      same(`${ex.main} prints in the terminal pane`, CPM_OUTPUT[ex.main], view.terminal);
    } else {
      check(`${ex.main} runs on the board`, ['input', 'halted', 'stopped'].includes(why), `  ${why}: ${view.status}`);
    }
  }
  // The monitor greets and echoes what is typed, with its code.
  await page.selectOption('#examples', String(all.findIndex((e) => e.main === 'monitor.a85')));
  await page.click('#run');
  same('the monitor waits for input', 'input', await machineStops(page));
  await page.fill('#terminal-input', 'A');
  await page.press('#terminal-input', 'Enter');
  await page.waitForFunction(() => /41/.test(document.getElementById('terminal').textContent));
  check('what is typed in the terminal reaches the program', /A.*41/s.test((await machineView(page)).terminal), (await machineView(page)).terminal);
  await page.click('#dbg-stop');
  await machineStops(page);

  // The 8085's interrupt buttons: a TRAP ends the halt of interrupts.a85
  // in its TRAP handler, which halts.
  await page.selectOption('#examples', String(all.findIndex((e) => e.main === 'interrupts.a85')));
  await page.click('#run');
  same('interrupts.a85 halts, waiting for an interrupt', 'halted', await machineStops(page));
  const firstHalt = (await machineView(page)).status;
  await page.click('[data-interrupt="0"]');
  await page.click('#dbg-continue');
  same('after a TRAP it halts again', 'halted', await machineStops(page));
  const trapped = await machineView(page);
  check('the TRAP handler ran: the halt is another one', trapped.status !== firstHalt && trapped.step !== '',
    `  ${firstHalt} / ${trapped.status} / ${trapped.step}`);

  // A breakpoint on a source line (the gutter beside line 5) stops there.
  const files = [{ name: 'steps.a85', text: STEP_PROGRAM }];
  await enterFiles(page, files, false);
  await setOptions(page, { format: 'bin', offset: '0100H' });
  await clickGutter(page, 5);
  await page.click('#run');
  same('a breakpoint on a source line stops the program', 'breakpoint', await machineStops(page));
  let view = await machineView(page);
  check('at the breakpoint the registers are those the lines before set',
    /A 12/.test(view.registers) && /BC 3400/.test(view.registers) && /HL 5678/.test(view.registers) && /PC 0107/.test(view.registers),
    '  ' + view.registers);
  same('the breakpoint\'s line is the current line', '\tCALL\tSUB1', view.step);
  await page.click('#dbg-step');
  await machineStops(page);
  same('Step goes into the call', 'SUB1:\tMOV\tC,A', (await machineView(page)).step);
  await page.click('#dbg-step');
  await machineStops(page);
  await page.click('#dbg-step');
  await machineStops(page);
  view = await machineView(page);
  same('Step through the return comes back after the call', '\tINR\tA', view.step);
  check('the subroutine copied A to C', /BC 3412/.test(view.registers), '  ' + view.registers);
  // Run again: Step over runs the call whole.
  await page.click('#run');
  same('the breakpoint holds for the next run', 'breakpoint', await machineStops(page));
  await page.click('#dbg-over');
  await machineStops(page);
  same('Step over runs the call and stops after it', '\tINR\tA', (await machineView(page)).step);
  // The memory view follows a symbol.
  await page.fill('#mem-at', 'MSG');
  const memory = await page.textContent('#memory');
  check('the memory view follows a symbol of the program', /^010E .*zavro/.test(memory), '  ' + memory.split('\n')[0]);
  await page.click('#dbg-continue');
  same('Continue runs the program to its end', 'ended', await machineStops(page));
  // A breakpoint set on a listing row instead: the gutter's is taken off,
  // the row with the INR is double-clicked.
  await clickGutter(page, 5);
  await page.click('.tab[data-pane="listing-pane"]');
  await page.locator('#listing .tv-row', { hasText: 'INR\tA' }).dblclick();
  await page.click('#run');
  same('a breakpoint on a listing row stops the program there', 'breakpoint', await machineStops(page));
  view = await machineView(page);
  check('the listing row\'s address is the stop\'s', /PC 010A/.test(view.registers) && view.step === '\tINR\tA', '  ' + view.registers + ' ' + view.step);

  // Registers, flags and memory set from the Machine pane, as zavro-run's
  // prompt sets them: the machine runs on with them.
  const setField = async (text) => {
    const status = await page.textContent('#status');
    await page.fill('#dbg-set', text);
    await page.press('#dbg-set', 'Enter');
    await page.waitForFunction((s) => document.getElementById('status').textContent !== s, status);
  };
  await setField('A 77H');
  await setField('PC SUB1');
  view = await machineView(page);
  check('a register set from the field is shown', /A 77/.test(view.registers) && /PC 010C/.test(view.registers), '  ' + view.registers);
  same('setting PC moves the current line', 'SUB1:\tMOV\tC,A', view.step);
  await page.click('#dbg-step');
  await machineStops(page);
  check('the machine runs on with the registers set (MOV C,A copies the A set)', /BC 3477/.test((await machineView(page)).registers),
    '  ' + (await machineView(page)).registers);
  await setField("MSG 'Z' 41H");
  await page.fill('#mem-at', 'MSG');
  check('bytes set at a symbol are in memory', /^010E +5A 41 76 72 6F .*ZAvro/.test(await page.textContent('#memory')),
    '  ' + (await page.textContent('#memory')).split('\n')[0]);
  // From the keyboard: a register's button puts it into the field with its
  // value selected; typing replaces the value.
  await page.focus('#registers [data-reg=HL]');
  await page.keyboard.press('Enter');
  same('a register\'s button fills the field', 'HL 5678H', await page.inputValue('#dbg-set'));
  await page.keyboard.type('0ABCDH');
  const before = await page.textContent('#status');
  await page.keyboard.press('Enter');
  await page.waitForFunction((st) => document.getElementById('status').textContent !== st, before);
  check('the value typed over the selection is set', /HL ABCD/.test((await machineView(page)).registers), '  ' + (await machineView(page)).registers);
  // A flag's button turns that flag over and no other, and back.
  const flags = () => page.$$eval('#registers [data-flag]', (bs) => bs.map((b) => b.getAttribute('aria-pressed') === 'true'));
  const clickCarry = async () => {
    const status = await page.textContent('#status');
    await page.click('#registers [data-flag="1"]');
    await page.waitForFunction((s) => document.getElementById('status').textContent !== s, status, { timeout: 5000 }).catch(() => {});
  };
  const flagsBefore = await flags();
  const carry = (await page.$$eval('#registers [data-flag]', (bs) => bs.map((b) => b.dataset.flag))).indexOf('1');
  await clickCarry();
  same('a flag\'s button turns it over, and no other', JSON.stringify(flagsBefore.map((f, i) => (i === carry ? !f : f))),
    JSON.stringify(await flags()));
  check('... and says what it set', /F to 0?[0-9A-F]{2}H/.test(await page.textContent('#status')), '  ' + await page.textContent('#status'));
  await clickCarry();
  same('a second press turns it back', JSON.stringify(flagsBefore), JSON.stringify(await flags()));
  await setField('Q 1');
  check('a field that names nothing to set says so', /^Set what\?/.test(await page.textContent('#status')), '  ' + await page.textContent('#status'));
  await page.click('#dbg-continue');
  await machineStops(page);

  await breakpointCases(page);
}

// Breakpoints on the listing and in the gutter are the same ones: a row's
// breakpoint shows beside its source line, in the tab of that line's file,
// and a line's breakpoint marks its rows.  Rows inside a macro's expansion
// keep their own address.
const BP_MAIN = [
  '\tORG\t100H',
  'TWICE\tMACRO',
  '\tINR\tA',
  '\tINR\tA',
  '\tENDM',
  'START:\tMVI\tA,1',
  '\tCALL\tSUB',
  '\tTWICE',
  '\tRET',
  '\tINCLUDE\tbpsub.inc',
  '\tEND',
  '',
].join('\n');
const BP_SUB = 'SUB:\tMVI\tB,2\n\tRET\n';

// The lines of the file shown that have a breakpoint marker.
async function gutterMarks(page) {
  return page.evaluate(() => {
    const numbers = [...document.querySelectorAll('#editor .cm-lineNumbers .cm-gutterElement')]
      .map((e) => ({ top: e.getBoundingClientRect().top, line: Number(e.textContent) })).filter((e) => e.line > 0);
    return [...document.querySelectorAll('#editor .cm-breakpoint-gutter .cm-gutterElement')]
      .filter((e) => e.querySelector('.cm-breakpoint') && e.getBoundingClientRect().height > 0)
      .map((e) => numbers.find((n) => Math.abs(n.top - e.getBoundingClientRect().top) < 3)?.line)
      .filter((n) => n !== undefined).join(' ');
  });
}

const markedRows = (page) => page.$$eval('#listing .tv-row.tv-break', (rows) => rows.map((r) => r.textContent.slice(0, 4)).join(' '));

async function breakpointCases(page) {
  await enterFiles(page, [{ name: 'bpmain.a85', text: BP_MAIN }, { name: 'bpsub.inc', text: BP_SUB }], false);
  await setOptions(page, { format: 'bin', offset: '0100H' });
  await page.click('#tabs .tab[data-name="bpmain.a85"]');
  await assemble(page);
  await page.click('.tab[data-pane="listing-pane"]');
  // A row of the included file: its tab's gutter shows it, the main one's not.
  await page.locator('#listing .tv-row', { hasText: /^010a c9/ }).dblclick();
  same('a listing row\'s breakpoint is not in another file\'s gutter', '', await gutterMarks(page));
  await page.click('#tabs .tab[data-name="bpsub.inc"]');
  same('a listing row\'s breakpoint shows beside its line, in the tab of its file', '2', await gutterMarks(page));
  // The second row of a macro's expansion: the call's line shows it.
  await page.click('#tabs .tab[data-name="bpmain.a85"]');
  await page.locator('#listing .tv-row', { hasText: /^0106 3c .*\+/ }).dblclick();
  same('a breakpoint on a row of an expansion shows beside the call', '8', await gutterMarks(page));
  same('the rows of the breakpoints are marked', '0106 010a', await markedRows(page));
  // The gutter marks the rows of its line, and takes them off again.
  await clickGutter(page, 7);
  same('a breakpoint in the gutter marks its line\'s listing row', '0102 0106 010a', await markedRows(page));
  await clickGutter(page, 8);
  same('the gutter takes off the breakpoints of its line, set on the listing too', '0102 010a', await markedRows(page));
  await page.locator('#listing .tv-row', { hasText: /^0106 3c .*\+/ }).dblclick();
  await page.locator('#listing .tv-row', { hasText: /^010a c9/ }).dblclick();
  same('a second double click takes a row\'s breakpoint off', '0102 0106', await markedRows(page));
  await page.click('#tabs .tab[data-name="bpsub.inc"]');
  same('... and its line\'s gutter mark', '', await gutterMarks(page));
  // F9 in the editor sets and clears the breakpoint of the cursor's line.
  await page.click('#editor .cm-line >> nth=0');
  await page.keyboard.press('F9');
  same('F9 sets a breakpoint on the cursor\'s line', '1', await gutterMarks(page));
  same('... which marks its listing row', '0102 0106 0108', await markedRows(page));
  await page.keyboard.press('F9');
  same('a second F9 takes it off', '', await gutterMarks(page));
  await page.click('#tabs .tab[data-name="bpmain.a85"]');
  same('the lines of the main file with breakpoints', '7 8', await gutterMarks(page));
  // They stop the program where they are: the line's first byte, then the
  // row inside the expansion.
  await page.click('#run');
  same('the program stops at the line\'s breakpoint', 'breakpoint', await machineStops(page));
  check('... at its address', /PC 0102/.test((await machineView(page)).registers), '  ' + (await machineView(page)).registers);
  // A step into a routine of the included file shows its line in that
  // file's tab.
  await page.click('#dbg-step');
  await machineStops(page);
  const into = await machineView(page);
  same('Step into a routine of an included file highlights its line in that file\'s tab', 'bpsub.inc SUB:\tMVI\tB,2',
    into.tab + ' ' + into.step);
  await page.click('#dbg-continue');
  same('and at the breakpoint inside the expansion', 'breakpoint', await machineStops(page));
  const view = await machineView(page);
  check('... at the row\'s address, with the call\'s line current', /PC 0106/.test(view.registers) && /A 02/.test(view.registers) &&
    view.step === '\tTWICE', '  ' + view.registers + ' ' + view.step);
  await page.click('#dbg-continue');
  await machineStops(page);
}

// ---- zavro-port in the page -------------------------------------------------

// The native zavro-port beside the zavro binary, on files in a folder of
// their own: its exit code, report and the files it writes.
function nativePort(files, input) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zavro-web-port-'));
  for (const f of files) fs.writeFileSync(path.join(dir, f.name), f.text);
  const r = spawnSync(path.join(path.dirname(zavroBinary), 'zavro-port'), [input], { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  const out = {};
  for (const name of fs.readdirSync(dir)) if (!files.some((f) => f.name === name)) out[name] = fs.readFileSync(path.join(dir, name), 'utf8');
  fs.rmSync(dir, { recursive: true, force: true });
  return { code: r.status, stderr: r.stderr.toString('utf8'), out };
}

const PORT_MAIN = '\tORG\t100H\n\tINCLUDE\tDEFS.LIB\nSTART:\tMVI\tC,PRINT\n\tLXI\tD,MSG\n\tCALL\tBDOS\n\tRET\nMSG:\tDB\t\'HI$\'\n\tEND\n';
const PORT_DEFS = 'BDOS\tEQU\t5\nPRINT\tEQU\t9\n';

async function portCases(page) {
  if (!fs.existsSync(path.join(path.dirname(zavroBinary), 'zavro-port'))) {
    check('zavro-port is built beside zavro', false);
    return;
  }
  // Sources of another assembler are converted as they are opened: the
  // converted files in tabs of their own, as the command writes them, and
  // they assemble as the command line assembles them.
  const sources = [{ name: 'hello.asm', text: PORT_MAIN }, { name: 'DEFS.LIB', text: PORT_DEFS }];
  const expected = nativePort(sources, 'hello.asm');
  const before = Number(await page.evaluate(() => document.body.dataset.conversions || 0));
  await page.setInputFiles('#file-input', sources.map((f) => ({ name: f.name, mimeType: 'text/plain', buffer: Buffer.from(f.text) })));
  await page.waitForFunction((n) => Number(document.body.dataset.conversions || 0) > n, before);
  same('opened sources of another assembler come with their conversions', 'hello.a85 hello.asm DEFS.a85 DEFS.LIB', await tabNames(page));
  same('the command converts them to the same files', 'DEFS.a85 hello.a85', Object.keys(expected.out).sort().join(' '));
  for (const name of ['hello.a85', 'DEFS.a85']) {
    await page.click(`#tabs .tab[data-name="${name}"]`);
    same(`the converted ${name} is the command's`, expected.out[name], await editorText(page));
  }
  check('a clean conversion says so', /without an error/.test(await page.textContent('#conversion')));
  const converted = [{ name: 'hello.a85', text: expected.out['hello.a85'] }, { name: 'DEFS.a85', text: expected.out['DEFS.a85'] }, ...sources];
  await compareWithNative(page, 'converted program', converted, {});

  // A line the converter refuses and one that zavro rejects are listed,
  // each a link to its source line.
  const broken = PORT_MAIN.replace("MSG:\tDB\t'HI$'", 'MSG:\tDB\t"HI$"');
  const bad = nativePort([{ name: 'hello.asm', text: broken }, sources[1]], 'hello.asm');
  const places = [...bad.stderr.matchAll(/^hello\.asm:(\d+): /gm)].map((m) => +m[1]);
  await page.click('#tabs .tab[data-name="hello.asm"]');
  await setEditorText(page, broken);
  const n = Number(await page.evaluate(() => document.body.dataset.conversions || 0));
  await page.click('#convert');
  await page.waitForFunction((k) => Number(document.body.dataset.conversions || 0) > k, n);
  const links = page.locator('#conversion a');
  same('each refusal and error of the conversion is listed as the command reports it', places.length, await links.count());
  check('the command exits with 1 on such a source', bad.code === 1 && places.length > 0, `  ${bad.code}`);
  for (let i = 0; i < Math.min(places.length, await links.count()); i++) {
    await links.nth(i).click();
    const at = await cursor(page);
    check(`conversion link ${i + 1} goes to hello.asm line ${places[i]}`, at.tab === 'hello.asm' && at.line === places[i], '  ' + JSON.stringify(at));
  }
}

// ---- colours ----------------------------------------------------------------

// What each piece of a line of the editor was read as: "kind:text" for each
// coloured piece (the tok- class that the page gives it), blanks left out.
async function lineTokens(page) {
  return page.$$eval('#editor .cm-line', (lines) => lines.map((l) => [...l.querySelectorAll('[class*="tok-"]')]
    .map((t) => /tok-([\w-]+)/.exec(t.className)[1] + ':' + t.textContent).join(' ')));
}

// Lines that the dialects read differently, and for each language how some
// of them begin: every rule here is one of a dialect's description (comment
// lines, the statement separator, "$" in names and numbers, quotes, labels
// in column 1 and away from it, the Zilog mnemonics, number marks before
// the digits (and where they are operators), the location counter, control
// lines, comment blocks, symbols of two characters, directives of two
// symbols, predefined names, macro parameters, the length of a line).
const COLOUR_LINES = [
  '* a comment line in some dialects',
  'LOOP:\tLD\tA,B\t; a Zilog load',
  '\tMVI\tA,1!INX\tH',
  'X$Y\tEQU\t1$000B',
  '\tIF\tX AND 0x1F',
  "$TITLE('colours')",
  '\tDB\t"dq"',
  'NEXT\tEX\tAF,AF\'',
  '.COMMENT *',
  'hidden',
  '*',
  'VAL\t:=\t5',
  '\tCNT\tEQU\t1',
  '\tMVI\tA,TRUE',
  '\t.db\t%101,7%10,*',
  '\t*=\t$100',
  '\tMVI\tA,%%1',
  '\tNOP' + ' '.repeat(130) + 'IGNORED',
];
const COLOURS = {
  zavro: {
    0: 'operator:*',
    1: 'label:LOOP: name:LD register:A operator:, register:B comment:; a Zilog load',
    2: 'instruction:MVI register:A operator:, number:1 operator:! instruction:INX register:H',
    6: 'directive:DB string:"dq"',
  },
  cpm: {
    0: 'comment:* a comment line in some dialects',
    12: 'label:CNT directive:EQU number:1',
    1: 'label:LOOP: name:LD register:A',
    2: 'instruction:MVI register:A operator:, number:1 separator:! instruction:INX register:H',
    3: 'label:X$Y directive:EQU number:1$000B',
    6: 'directive:DB operator:" name:dq operator:"',
    17: 'instruction:NOP name:IGNORED',
  },
  asm80: { 0: 'comment:*', 5: "control:$TITLE('colours')" },
  m80: {
    3: 'label:X$Y directive:EQU number:1 operator:$ number:000B',
    6: 'directive:DB string:"dq"',
    // After .Z80 it reads the Zilog mnemonics; NEXT is no label without a colon.
    7: 'name:NEXT instruction:EX',
    8: 'directive:.COMMENT comment:*',
    9: 'comment:hidden',
    10: 'comment:*',
  },
  z80asm: {
    1: 'label:LOOP: instruction:LD register:A operator:, register:B',
    5: 'label:$TITLE',
    7: "label:NEXT instruction:EX register:AF operator:, register:AF'",
    17: 'instruction:NOP comment:IGNORED',
  },
  tasm: {
    14: 'directive:.db number:%101 operator:, number:7 operator:% number:10 operator:, constant:*',
    15: 'directive:*= number:$100',
  },
  webide: { 16: 'instruction:MVI register:A operator:, register:%%1' },
  as: {
    11: 'label:VAL directive::= number:5',
    12: 'name:CNT directive:EQU number:1',
    13: 'instruction:MVI register:A operator:, constant:TRUE',
  },
  zmac: {
    2: 'instruction:MVI register:A operator:, number:1 separator:! instruction:INX register:H',
    4: 'directive:IF name:X operator-word:AND number:0x1F',
    8: 'directive:.COMMENT comment:*',
    9: 'comment:hidden',
  },
};

async function colourCases(page) {
  await enterFiles(page, [{ name: 'colours.txt', text: COLOUR_LINES.join('\n') + '\n' }], false);
  const tokens = await lineTokens(page);
  same('a file of zavro\'s language is coloured as zavro\'s', 'zavro', await page.getAttribute('#editor', 'data-language'));
  for (const [line, start] of Object.entries(COLOURS.zavro))
    check(`zavro colours line ${+line + 1} as its language reads it`, tokens[line].startsWith(start), `  ${tokens[line]}\n  wanted: ${start}`);
  // Every dialect the module describes has its colours, the ones above as
  // their descriptions say.
  const dialects = await page.$$eval('#file-dialect option', (os) => os.map((o) => o.value).filter((v) => v !== '' && v !== 'auto'));
  check('the dialect menu lists the dialects of the tests', Object.keys(COLOURS).filter((d) => d !== 'zavro').every((d) => dialects.includes(d)),
    '  ' + dialects.join(' '));
  for (const dialect of dialects) {
    const n = Number(await page.evaluate(() => document.body.dataset.conversions || 0));
    await page.click('#tabs .tab[data-name="colours.txt"]');
    await page.selectOption('#file-dialect', dialect);
    await page.waitForFunction((k) => Number(document.body.dataset.conversions || 0) > k, n);
    await page.click('#tabs .tab[data-name="colours.txt"]');
    same(`a file marked ${dialect} is coloured as ${dialect}`, dialect, await page.getAttribute('#editor', 'data-language'));
    const shown = await lineTokens(page);
    for (const [line, start] of Object.entries(COLOURS[dialect] || {}))
      check(`${dialect} colours line ${+line + 1} as its description reads it`, shown[line].startsWith(start), `  ${shown[line]}\n  wanted: ${start}`);
    await page.click('#tabs .tab[data-name="colours.a85"]');
    same(`the conversion of a ${dialect} file is coloured as zavro's`, 'zavro', await page.getAttribute('#editor', 'data-language'));
  }
  // A file marked "guess which" takes the colours of the dialect that
  // zavro-port guesses, as the Conversion pane names it, and a new guess
  // after an edit.
  for (const [line, sign] of [['$-MACRO', 'cpm'], ['\tJPERROR\t1', 'zmac']]) {
    const n = Number(await page.evaluate(() => document.body.dataset.conversions || 0));
    await page.click('#tabs .tab[data-name="colours.txt"]');
    await page.selectOption('#file-dialect', '');
    await setEditorText(page, line + '\n\tORG\t100H\n\tEND\n');
    await page.selectOption('#file-dialect', 'auto');
    await page.waitForFunction((k) => Number(document.body.dataset.conversions || 0) > k, n);
    const named = /dialect ([^(;]+?) \(guessed/.exec(await page.textContent('#conversion'));
    await page.click('#tabs .tab[data-name="colours.txt"]');
    await page.waitForFunction((d) => document.getElementById('editor').dataset.language === d, sign, { timeout: 5000 }).catch(() => {});
    const language = await page.getAttribute('#editor', 'data-language');
    same(`a guessed dialect's colours (${line.trim()})`, sign, language);
    const title = await page.$eval(`#file-dialect option[value="${language}"]`, (o) => o.textContent).catch(() => '');
    check(`the guess coloured is the one the conversion names (${line.trim()})`, named !== null && title.startsWith(named[1] + ' ('),
      `  ${title} / ${await page.textContent('#conversion')}`);
  }
  await page.click('#editor .cm-content');
  await page.keyboard.press('Control+Home');
  await page.keyboard.insertText('\t.COMMENT\t*\n*\n');
  await page.waitForFunction(() => document.getElementById('editor').dataset.language === 'm80', null, { timeout: 5000 }).catch(() => {});
  same('an edit that shows another dialect\'s sign changes the guess', 'm80', await page.getAttribute('#editor', 'data-language'));
}

async function main() {
  const browserPath = findChromium();
  if (!browserPath) {
    console.log('SKIP: no chromium on PATH (set ZAVRO_CHROMIUM to its path)');
    process.exit(SKIP);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const { server, base } = await serve(siteDir);
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const outside = [];
  const requested = new Set();
  const pageErrors = [];
  // The page asks before it replaces the user's own files.
  let dialogs = [];
  let acceptDialogs = true;
  // A page of its own context, watched: requests that leave the page's
  // folder (its workers' too), script errors (its workers' too), dialogs,
  // breaches of the Content-Security-Policy.
  const newPage = async (options = {}) => {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1500, height: 950 }, ...options });
    context.on('request', (r) => {
      const url = r.url();
      requested.add(url.replace(/[?#].*$/, '').replace(/^.*\//, ''));
      if (!url.startsWith(base) && !url.startsWith('blob:') && !url.startsWith('data:')) outside.push(url);
    });
    const p = await context.newPage();
    p.on('pageerror', (e) => pageErrors.push(String(e)));
    p.on('worker', (w) => w.on('console', (m) => { if (m.type() === 'error') pageErrors.push('worker: ' + m.text()); }));
    p.on('dialog', (d) => {
      dialogs.push(d.message());
      if (acceptDialogs) d.accept();
      else d.dismiss();
    });
    p.on('console', (m) => { if (m.type() === 'error') pageErrors.push(m.text()); });
    await p.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        console.error('Content-Security-Policy violation: ' + e.violatedDirective + ' ' + e.blockedURI);
      });
    });
    return p;
  };
  try {
    const page = await newPage();
    await page.goto(base);
    await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    // How soon a first visit can assemble (reported, not checked).
    const readyMs = await page.evaluate(() => Math.round(performance.now()));
    await assemble(page);
    const firstMs = await page.evaluate(() => Math.round(performance.now()));
    console.log(`  (first visit: assembler ready after ${readyMs} ms, first assembly done after ${firstMs} ms)`);
    // What a first visit loads, gzipped as a server would send it (reported).
    const sizes = ['index.html', 'page.js', 'worker.js', 'zavro.js', 'zavro.wasm', '8085.defs', 'manual.html'].map((f) => {
      const bytes = fs.readFileSync(path.join(siteDir, f));
      return `${f} ${(bytes.length / 1024).toFixed(0)} KiB, gzipped ${(zlib.gzipSync(bytes, { level: 9 }).length / 1024).toFixed(0)} KiB`;
    });
    console.log('  (site: ' + sizes.join('; ') + ')');

    // Every example, from the menu, with the default options.
    const all = examples();
    check('the menu lists every example', (await page.$$('#examples option')).length === all.length + 1);
    for (const [i, ex] of all.entries()) {
      await page.selectOption('#examples', String(i));
      const tabs = await page.$$eval('#tabs .tab', (els) => els.map((e) => e.dataset.name));
      same(`${ex.main}: tabs`, ex.files.map((f) => f.name).join(' '), tabs.join(' '));
      same(`${ex.main}: options of its comment`, 'zavro ' + nativeArguments(ex.main, ex.options).join(' '),
        await page.textContent('#cmdline'));
      await compareWithNative(page, `${ex.main} ${JSON.stringify(ex.options)}`, ex.files, ex.options);
      if (i === 0) await page.screenshot({ path: path.join(outDir, 'web_page.png') });
    }

    // The options, on the first example.
    if (all.length > 0) {
      await page.selectOption('#examples', '0');
      const variants = [
        [{ format: 'bin' }, 'click'],
        [{ format: 'mot', listing: false }, 'keys'],
        [{ debug: true, offset: '0100H' }, 'click'],
        [{ format: 'bin', offset: '0F000H' }, 'click'],
        [{ extra: '-w8 -n -s -x' }, 'keys'],
        [{ extra: '-c' }, 'click'],
      ];
      for (const [o, how] of variants)
        await compareWithNative(page, `${all[0].main} ${JSON.stringify(o)}`, all[0].files, o, how);
    }

    // A program with errors, typed in with the keyboard.
    const errorFiles = [{ name: 'broken.a85', text: ERROR_PROGRAM }];
    await enterFiles(page, errorFiles, true);
    same('typed program reaches the editor', ERROR_PROGRAM, await editorText(page));
    await compareWithNative(page, 'program with errors', errorFiles, {}, 'keys');
    await checkErrorLinks(page, 'program with errors', errorFiles, {}, 'console');
    await checkErrorLinks(page, 'program with errors', errorFiles, {}, 'listing');
    await compareWithNative(page, 'program with errors, listing on the console', errorFiles, { extra: '-c' });
    same('no listing file with -c', 0, (await paneTexts(page)).listing.count);
    await checkErrorLinks(page, 'program with errors, listing on the console', errorFiles, { extra: '-c' }, 'console');

    // A program with an include tab; errors in both files.
    const includeFiles = [{ name: 'withinc.a85', text: INCLUDE_MAIN }, { name: 'ports.inc', text: INCLUDE_FILE }];
    await enterFiles(page, includeFiles, false);
    const paged = await compareWithNative(page, 'program with an include tab', includeFiles, {});
    check('the paged listing has a dated header', /^FILE .*TITLE .*:\d\d:\d\d .* PAGE 1\r$/m.test(
      paged.outputs['withinc.lst'].toString('latin1')) && (await paneTexts(page)).listing.shown.some((r) => / PAGE 1$/.test(r)));
    await checkErrorLinks(page, 'program with an include tab', includeFiles, {}, 'console');
    await checkErrorLinks(page, 'program with an include tab', includeFiles, {}, 'listing');
    await compareWithNative(page, 'program with an include tab, -a', includeFiles, { extra: '-a' });
    await checkErrorLinks(page, 'program with an include tab, -a', includeFiles, { extra: '-a' }, 'console');
    await page.screenshot({ path: path.join(outDir, 'web_page_errors.png') });

    // The files and options survive a reload.
    await page.waitForSelector('body[data-unsaved=false]', { state: 'attached' });
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    const tabs = await page.$$eval('#tabs .tab', (els) => els.map((e) => e.dataset.name));
    same('tabs kept across a reload', 'withinc.a85 ports.inc', tabs.join(' '));
    await page.click('#tabs .tab[data-name="ports.inc"]');
    same('include text kept across a reload', INCLUDE_FILE, await editorText(page));
    same('options kept across a reload', '-a', await page.inputValue('#opt-extra'));

    // An example does not replace the user's files without asking.
    dialogs = [];
    acceptDialogs = false;
    await page.selectOption('#examples', '0');
    check('choosing an example over own files asks first', dialogs.length === 1, '  ' + JSON.stringify(dialogs));
    same('refusing keeps the files', 'withinc.a85 ports.inc',
      (await page.$$eval('#tabs .tab', (els) => els.map((e) => e.dataset.name))).join(' '));
    acceptDialogs = true;

    await runCases(page);
    await portCases(page);
    await colourCases(page);
    await projectCases(page);
    await shareCases(page, newPage, base);
    await storageCases(newPage, base);
    await longRunCases(page, newPage, base);
    await layoutCases(newPage, base);
    await helpCases(newPage, base);
    same('the Content-Security-Policy is in the page\'s head', "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; " +
      "connect-src 'self'; style-src 'self' 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'",
      await page.getAttribute('meta[http-equiv=Content-Security-Policy]', 'content'));

    check('the requests watched include the worker\'s', requested.has('8085.defs') && requested.has('zavro.wasm'),
      '  ' + [...requested].join(' '));
    check('nothing fetched from outside the page folder', outside.length === 0, '  ' + outside.join('\n  '));
    check('no script errors and no Content-Security-Policy violation on the page', pageErrors.length === 0, '  ' + pageErrors.join('\n  '));
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(`\n${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
