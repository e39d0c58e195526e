// The page: a project of source files in tabs, the options, and the panes
// that show what one run of the assembler wrote.  The assembler runs in a
// worker (client.js); the editor is CodeMirror (editor.js).
import EXAMPLES from 'zavro:examples';
import { AssemblerClient, Cancelled } from './client.js';
import { createEditor } from './editor.js';
import { zavroSyntax, dialectSyntax } from './language.js';
import { TextView } from './textview.js';
import { showMemoryMap, hex4 } from './memmap.js';
import { Debugger } from './debugger.js';
import {
  textFile, bytesFile, edited, fileBytes, nameProblem, commandArguments, commandLine, assemblerFiles,
  optionsFromWords, cleanOptions, chooseMain, DEFAULT_OPTIONS, convertedName,
} from './project.js';
import { readZip, writeZip, droppedFiles, pickedFiles, withoutCommonFolder } from './zip.js';
import { saveProject, loadProject, forgetOldStorage } from './storage.js';
import { encodeShare, decodeShare, SHARE_LIMIT } from './share.js';

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder('utf-8');

const START_PROGRAM = [
  '; A program of your own: type it here and press Assemble (Ctrl+Enter).',
  '\tORG\t100H',
  'START:\tLXI\tH,MSG',
  '\tMVI\tB,MSGLEN',
  'LOOP:\tMOV\tA,M',
  '\tOUT\t10H',
  '\tINX\tH',
  '\tDCR\tB',
  '\tJNZ\tLOOP',
  '\tHLT',
  'MSG:\tDB\t\'Hello\',0DH,0AH',
  'MSGLEN\tEQU\t$-MSG',
  '\tEND',
  '',
].join('\n');

// The project: files[0] is the main file.
const project = { files: [textFile('program.a85', START_PROGRAM)], options: { ...DEFAULT_OPTIONS } };
let active = 0;
// A project opened from a link is shown read-only and not saved until the
// user chooses to edit it.
let fromLink = false;
let result = null;      // what the last run wrote
let runs = 0;           // assemblies asked for (also those stopped)
let assemblerRuns = 0;  // runs of the assembler: one for each assembly

// ---- status and notices -------------------------------------------------

function setStatus(text, isError) {
  const s = $('status');
  s.textContent = text;
  s.className = isError ? 'errors' : '';
}

// A notice under the header; returns its element.  key: a notice of the
// same key replaces the earlier one.
function notice(key, parts, { info = false, timeout = 0 } = {}) {
  dropNotice(key);
  const n = document.createElement('div');
  n.className = 'notice' + (info ? ' info' : '');
  n.dataset.key = key;
  n.setAttribute('role', info ? 'status' : 'alert');
  for (const p of parts) n.append(p);
  $('notices').appendChild(n);
  if (timeout) setTimeout(() => n.remove(), timeout);
  return n;
}

function dropNotice(key) {
  for (const n of $('notices').querySelectorAll('.notice')) if (n.dataset.key === key) n.remove();
}

function button(text, onClick) {
  const b = document.createElement('button');
  b.textContent = text;
  b.addEventListener('click', onClick);
  return b;
}

// ---- saving ---------------------------------------------------------------

let saveTimer = 0;
let saving = Promise.resolve();

let changes = 0;

function save() {
  if (fromLink) return;
  changes += 1;
  document.body.dataset.unsaved = 'true';
  clearTimeout(saveTimer);
  saveTimer = setTimeout(saveNow, 400);
}

function projectRecord() {
  return {
    files: project.files.map((f) => ({
      name: f.name, text: f.bytes ? null : f.text, bytes: f.bytes, crlf: f.crlf, latin1: f.latin1, dialect: f.dialect, convertedFrom: f.convertedFrom,
    })),
    options: { ...project.options },
    active,
  };
}

function saveNow() {
  clearTimeout(saveTimer);
  if (fromLink) return saving;
  const record = projectRecord();
  const upTo = changes;
  saving = saving.then(() => saveProject(record)).then(() => {
    dropNotice('save');
    forgetOldStorage();
    if (changes === upTo) document.body.dataset.unsaved = 'false';
  }, (err) => {
    notice('save', [
      'Your files could not be kept in this browser (' + ((err && (err.name || err.message)) || 'storage is switched off') + '): ' +
      'they are lost when this page is closed. Download the project to keep it.',
      button('Download .zip', downloadZip),
    ]);
  });
  return saving;
}

function fileFromRecord(r) {
  let f;
  if (r.bytes instanceof Uint8Array) {
    f = bytesFile(r.name, r.bytes);
  } else {
    f = textFile(String(r.name), String(r.text ?? ''));
    f.crlf = !!r.crlf;
    f.latin1 = !!r.latin1;
  }
  f.dialect = typeof r.dialect === 'string' ? r.dialect : '';
  f.convertedFrom = typeof r.convertedFrom === 'string' ? r.convertedFrom : '';
  return f;
}

// ---- tabs -------------------------------------------------------------------

let editor = null;


function showTab(i) {
  active = Math.min(Math.max(0, i), project.files.length - 1);
  const f = project.files[active];
  editor.show(f.id, f.text, { readOnly: fromLink, language: languageOf(f) });
  guessOnce(f);
  renderTabs();
  showStep();
}

function renderTabs() {
  const bar = $('tabs');
  bar.replaceChildren();
  project.files.forEach((f, i) => {
    const tab = document.createElement('div');
    tab.className = 'tab' + (i === active ? ' active' : '') + (i === 0 ? ' main' : '') + (f.dialect ? ' foreign' : '');
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(i === active));
    tab.tabIndex = i === active ? 0 : -1;
    tab.dataset.name = f.name;
    tab.title = f.name + (i === 0 ? ' (main file: the one assembled)' : '') + ' - double-click or F2 to rename';
    const name = document.createElement('span');
    name.className = 'tab-name';
    name.textContent = f.name;
    tab.appendChild(name);
    if (project.files.length > 1) {
      const close = document.createElement('button');
      close.className = 'close';
      close.tabIndex = -1;
      close.textContent = '\u00d7';
      close.title = 'Remove ' + f.name;
      close.setAttribute('aria-label', 'Remove ' + f.name);
      close.addEventListener('click', (e) => { e.stopPropagation(); removeTab(i); });
      tab.appendChild(close);
    }
    tab.addEventListener('click', () => { if (i !== active) showTab(i); });
    tab.addEventListener('dblclick', () => renameTab(i));
    tab.addEventListener('keydown', (e) => tabKey(e, i));
    bar.appendChild(tab);
  });
  $('add-tab').disabled = fromLink;
  updateMainChoice();
  showDialect();
}

function focusTab(i) {
  const tab = $('tabs').children[i];
  if (tab) tab.focus();
}

function tabKey(e, i) {
  if (e.target !== e.currentTarget) return;
  const n = project.files.length;
  if (e.key === 'ArrowRight' || e.key === 'ArrowLeft' || e.key === 'Home' || e.key === 'End') {
    e.preventDefault();
    const to = e.key === 'Home' ? 0 : e.key === 'End' ? n - 1 : (i + (e.key === 'ArrowRight' ? 1 : n - 1)) % n;
    showTab(to);
    focusTab(to);
  } else if (e.key === 'Enter' || e.key === ' ') {
    e.preventDefault();
    editor.focus();
  } else if (e.key === 'F2') {
    e.preventDefault();
    renameTab(i);
  } else if (e.key === 'Delete' || e.key === 'Backspace') {
    e.preventDefault();
    removeTab(i);
  }
}

// An inline field in the tab bar that asks for a file name: done.check(name)
// says what is wrong with a name (null when nothing), done.accept(name) is
// called with the accepted name, or null when the user gives up.
function askName(tab, initial, done) {
  const input = document.createElement('input');
  input.value = initial;
  input.setAttribute('aria-label', 'File name');
  tab.replaceChildren(input);
  input.focus();
  const dot = initial.lastIndexOf('.');
  input.setSelectionRange(0, dot > 0 ? dot : initial.length);
  let finished = false;
  const finish = (accept) => {
    if (finished) return;
    const name = input.value.trim();
    if (accept && name !== initial) {
      const problem = done.check(name);
      if (problem) {
        setStatus(problem, true);
        if (accept === 'enter') return;   // stay in the field to mend the name
        finished = true;
        done.accept(null);
        return;
      }
    }
    finished = true;
    done.accept(accept ? name : null);
  };
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') { e.preventDefault(); finish('enter'); }
    if (e.key === 'Escape') { e.preventDefault(); finish(false); }
  });
  input.addEventListener('blur', () => finish('blur'));
}

function renameTab(i) {
  if (fromLink) return editAttempt();
  const f = project.files[i];
  const tab = $('tabs').children[i];
  askName(tab, f.name, {
    check: (name) => nameProblem(name, project.files, f),
    accept: (name) => {
      if (name && name !== f.name) {
        f.name = name;
        setStatus('Renamed to ' + name);
        save();
        showCommandLine();
      }
      renderTabs();
      focusTab(i);
    },
  });
}

function freeName(stem, ext) {
  for (let k = 1; ; k++) {
    const name = stem + (k === 1 ? '' : k) + ext;
    if (!project.files.some((f) => f.name === name)) return name;
  }
}

function addTab() {
  if (fromLink) return editAttempt();
  const tab = document.createElement('div');
  tab.className = 'tab active';
  $('tabs').appendChild(tab);
  askName(tab, freeName('file', '.inc'), {
    check: (name) => nameProblem(name, project.files, null),
    accept: (name) => {
      if (name) {
        project.files.push(textFile(name, ''));
        save();
        showTab(project.files.length - 1);
        editor.focus();
      } else {
        renderTabs();
      }
    },
  });
}

// Removes a tab at once and offers to bring it back.
function removeTab(i) {
  if (fromLink) return editAttempt();
  if (project.files.length <= 1) return;
  const [f] = project.files.splice(i, 1);
  const wasActive = i === active;
  if (active > i || (wasActive && active >= project.files.length)) active -= 1;
  save();
  showTab(active);
  showCommandLine();
  if (wasActive) focusTab(active);
  const undo = button('Undo', () => {
    n.remove();
    const at = Math.min(i, project.files.length);
    project.files.splice(at, 0, f);
    save();
    showTab(at);
    showCommandLine();
    focusTab(at);
  });
  const n = notice('removed', ['Removed ' + f.name + (i === 0 ? ' (the main file; ' + project.files[0].name + ' is now the main file)' : '') + '.', undo],
    { info: true, timeout: 20000 });
  editor.forget(f.id);
}

// The main file: a menu in the options bar.
function updateMainChoice() {
  let sel = $('main-file');
  if (!sel) {
    const label = document.createElement('label');
    label.title = 'The file that the assembler is run on; the others are files it includes';
    label.append('Main file ');
    sel = document.createElement('select');
    sel.id = 'main-file';
    sel.addEventListener('change', () => {
      const k = +sel.value;
      if (k > 0) {
        const [f] = project.files.splice(k, 1);
        project.files.unshift(f);
        active = active === k ? 0 : active < k ? active + 1 : active;
        save();
        renderTabs();
        showCommandLine();
      }
    });
    label.appendChild(sel);
    $('options').appendChild(label);
  }
  sel.replaceChildren(...project.files.map((f, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = f.name;
    return o;
  }));
  sel.value = '0';
  sel.disabled = fromLink || project.files.length < 2;
}

// ---- options ----------------------------------------------------------------

function showCommandLine() {
  $('cmdline').textContent = commandLine(project);
}

function readOptions() {
  const o = project.options;
  o.format = document.querySelector('input[name=format]:checked').value;
  o.listing = $('opt-listing').checked;
  o.debug = $('opt-debug').checked;
  o.offset = $('opt-offset').value;
  o.extra = $('opt-extra').value;
  showCommandLine();
  save();
}

function writeOptions() {
  const o = project.options;
  for (const r of document.querySelectorAll('input[name=format]')) r.checked = r.value === o.format;
  $('opt-listing').checked = o.listing;
  $('opt-debug').checked = o.debug;
  $('opt-offset').value = o.offset;
  $('opt-extra').value = o.extra;
  showCommandLine();
}

// ---- opening projects -------------------------------------------------------

// True when the editor holds nothing of the user's own: an example as it
// came, or the empty or starting program.
function nothingToLose() {
  if (fromLink) return true;
  const texts = project.files.map((f) => f.name + '\0' + f.text).join('\0\0');
  if (project.files.length === 1 && (project.files[0].text.trim() === '' || project.files[0].text === START_PROGRAM)) return true;
  return EXAMPLES.some((ex) => ex.files.map((f) => f.name + '\0' + f.text).join('\0\0') === texts);
}

function setProject(files, options, { link = false, activeIndex = 0 } = {}) {
  editor.forgetAll();
  project.files = files;
  project.options = cleanOptions(options);
  fromLink = link;
  document.body.dataset.readonly = String(link);
  writeOptions();
  showTab(activeIndex);
  clearResults();
  if (link) showLinkNotice();
  else {
    dropNotice('link');
    save();
  }
}

function openProject(files, options, what) {
  if (!nothingToLose() && !confirm('Replace the files in the editor by ' + what + '?')) return false;
  setProject(files, options);
  if (fromLink === false && location.hash) history.replaceState(null, '', location.pathname + location.search);
  return true;
}

// Text files only: a file with NUL bytes in its first 8 KiB is no source.
function isText(bytes) {
  return !bytes.subarray(0, 8192).includes(0);
}

// [{name, bytes}] -> tabs; binary files are left out and named.
function filesOf(entries) {
  const files = [];
  const left = [];
  for (const e of entries) {
    if (!isText(e.bytes)) left.push(e.name);
    else if (nameProblem(e.name, files, null) === null) files.push(bytesFile(e.name, e.bytes));
    else left.push(e.name);
  }
  if (left.length > 0)
    notice('left-out', ['Left out ' + left.length + ' file' + (left.length > 1 ? 's' : '') + ' that are no source text: ' + left.slice(0, 8).join(', ') + (left.length > 8 ? ', ...' : '')],
      { info: true, timeout: 20000 });
  return files;
}

async function entriesOf(picked) {
  const out = [];
  for (const p of picked) {
    const bytes = new Uint8Array(await p.file.arrayBuffer());
    if (/\.zip$/i.test(p.name)) {
      try {
        out.push(...readZip(bytes));
      } catch (err) {
        setStatus(p.name + ' is no readable .zip file (' + err.message + ').', true);
        return null;
      }
    } else {
      out.push({ name: p.name, bytes });
    }
  }
  return out;
}

// Opens what was picked or dropped: as a new project, or added to this one.
async function openPicked(picked, addToProject) {
  if (picked.length === 0) return;
  const entries = await entriesOf(picked);
  if (entries === null) return;
  const files = filesOf(addToProject ? entries : withoutCommonFolder(entries));
  if (files.length === 0) {
    setStatus('Nothing to open: no source text among the files.', true);
    return;
  }
  if (addToProject && !fromLink) {
    const clashes = files.filter((f) => project.files.some((g) => g.name === f.name));
    if (clashes.length > 0 && !confirm('Replace ' + clashes.map((f) => f.name).join(', ') + ' by the file' + (clashes.length > 1 ? 's' : '') + ' added?')) return;
    for (const f of files) {
      const k = project.files.findIndex((g) => g.name === f.name);
      if (k >= 0) {
        editor.forget(project.files[k].id);
        project.files[k] = f;
      } else {
        project.files.push(f);
      }
    }
    save();
    showTab(project.files.indexOf(files[0]));
    showCommandLine();
    setStatus('Added ' + files.length + ' file' + (files.length > 1 ? 's' : ''));
    return;
  }
  const ordered = chooseMain(files);
  if (openProject(ordered, project.options, 'the ' + files.length + ' file' + (files.length > 1 ? 's' : '') + ' opened')) {
    setStatus('Opened ' + files.length + ' file' + (files.length > 1 ? 's' : '') + '; the main file is ' + ordered[0].name);
    if (ordered[0].dialect) await convert(ordered[0]);
  }
}

function downloadZip() {
  const entries = project.files.map((f) => ({ name: f.name, bytes: fileBytes(f) }));
  const base = project.files[0].name.replace(/^.*\//, '').replace(/\.[^.]*$/, '') || 'project';
  download(writeZip(entries), base + '.zip');
}

// ---- links to the examples ------------------------------------------------

// The help's links to the example programs come here: #example=NAME opens
// the example whose main file (or another of its files) is NAME, as the
// menu does; #example= alone shows the menu.
const EXAMPLE_PREFIX = '#example=';

function openExample(ex) {
  openProject(ex.files.map((f) => textFile(f.name, f.text)), optionsFromWords(ex.options), 'the example ' + ex.name);
}

function openLinkedExample() {
  if (!location.hash.startsWith(EXAMPLE_PREFIX)) return;
  let name = '';
  try {
    name = decodeURIComponent(location.hash.slice(EXAMPLE_PREFIX.length));
  } catch {
    name = location.hash.slice(EXAMPLE_PREFIX.length);
  }
  history.replaceState(null, '', location.pathname + location.search);
  const ex = EXAMPLES.find((e) => e.files[0].name === name) || EXAMPLES.find((e) => e.files.some((f) => f.name === name));
  if (ex) {
    openExample(ex);
    return;
  }
  if (matchMedia('(max-width: 760px)').matches) {
    document.body.classList.add('menu-open');
    $('menu-toggle').setAttribute('aria-expanded', 'true');
  }
  $('examples').focus();
  setStatus(name === '' ? 'The examples: choose one from the menu.' : 'No example is called ' + name + ': choose one from the menu.', name !== '');
}

// ---- share link ------------------------------------------------------------

function shareLink() {
  const hash = encodeShare({ files: project.files, options: project.options });
  if (hash.length > SHARE_LIMIT) {
    setStatus('The project is too large for a link: ' + Math.ceil(hash.length / 1000) + ' kB compressed, the limit is ' +
      SHARE_LIMIT / 1000 + ' kB. Download it as a .zip instead.', true);
    return;
  }
  const url = location.origin + location.pathname + hash;
  const field = document.createElement('input');
  field.id = 'share-url';
  field.readOnly = true;
  field.value = url;
  field.size = 40;
  field.setAttribute('aria-label', 'Link to this project');
  const n = notice('share', ['Link to this project (its files and options are inside the link, never sent to a server):', field,
    button('Copy', () => copy(url)), button('Close', () => n.remove())], { info: true });
  field.focus();
  field.select();
  copy(url);
}

function copy(text) {
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(text).then(() => setStatus('The link is copied.'), () => setStatus('Select the link and copy it.'));
}

function showLinkNotice() {
  notice('link', ['This project came from a link. It is shown read-only and is not kept in this browser.',
    button('Edit a copy', keepLinkedProject)], { info: true });
}

function editAttempt() {
  setStatus('This project from a link is read-only: press "Edit a copy" to change it.', true);
}

async function keepLinkedProject() {
  const stored = await loadProject().catch(() => null);
  if (stored && stored.files && stored.files.length > 0 &&
      !confirm('Your own project in this browser (' + stored.files.map((f) => f.name).join(', ') + ') is replaced by this one. Go on?'))
    return;
  fromLink = false;
  document.body.dataset.readonly = 'false';
  dropNotice('link');
  history.replaceState(null, '', location.pathname + location.search);
  showTab(active);
  editor.setReadOnly(false);
  await saveNow();
  setStatus('The project is yours now and kept in this browser.');
}

// ---- conversion by zavro-port -------------------------------------------------

let dialects = [];
// The dialect that zavro-port guesses for each file marked "guess which"
// (by file id), and the one it reads a source without a sign as.
const guessed = new Map();
let commonDialect = '';

// The name of the language a file is coloured in.
function languageOf(f) {
  if (!f.dialect) return 'zavro';
  if (f.dialect === 'auto') return guessed.get(f.id) || commonDialect;
  return f.dialect;
}

// Asks for the guess of a file marked "guess which" that has none yet.
function guessOnce(f) {
  if (f.dialect === 'auto' && !guessed.has(f.id) && client) client.detect(f.id, f.text);
}

function guessedDialect(key, name) {
  guessed.set(key, name);
  const f = project.files[active];
  if (f && f.id === key) editor.setLanguage(languageOf(f));
}

// The languages the editor colours: zavro's and each dialect's.
function setLanguages(words) {
  const doc = words.dialects;
  const map = new Map([['zavro', () => zavroSyntax(words)]]);
  for (const d of doc.dialects) map.set(d.name, () => dialectSyntax(d, words, doc));
  commonDialect = doc.common;
  editor.setSyntaxes(map);
  const f = project.files[active];
  if (f) {
    editor.setLanguage(languageOf(f));
    guessOnce(f);
  }
}

// A file marked "guess which" is guessed again a moment after an edit.
let guessTimer = 0;
function guessAgain(f) {
  clearTimeout(guessTimer);
  guessTimer = setTimeout(() => client.detect(f.id, f.text), 800);
}

function showDialect() {
  const f = project.files[active];
  const sel = $('file-dialect');
  if (!f || !sel) return;
  sel.value = f.dialect;
  sel.disabled = fromLink || !!f.convertedFrom;
  $('convert').hidden = !f.dialect;
  $('convert').disabled = fromLink || running;
}

function fillDialects(list) {
  dialects = list || [];
  const sel = $('file-dialect');
  for (const o of [...sel.options].slice(2)) o.remove();
  for (const d of dialects) {
    const o = document.createElement('option');
    o.value = d.name;
    o.textContent = d.title + ' (' + d.name + ')';
    sel.appendChild(o);
  }
  showDialect();
}

// Converts a file marked with a dialect: the converted files come into tabs
// of their own (replacing those of an earlier conversion of the same
// source), the refused lines and zavro's errors into the Conversion pane.
async function convert(file) {
  if (!document.body.dataset.ready || running || !file.dialect) return;
  const output = convertedName(file.name, project.files).replace(/^.*\//, '');
  const files = project.files.filter((f) => !f.convertedFrom).map((f) => ({ name: f.name, bytes: fileBytes(f) }));
  setRunning(true);
  let r;
  try {
    r = await client.port(files, commandArguments(project).slice(1), file.name, file.dialect, output);
  } catch (err) {
    setRunning(false);
    setStatus((err instanceof Cancelled ? 'Stopped: ' : '') + err.message, true);
    return;
  }
  setRunning(false);
  document.body.dataset.conversions = String(Number(document.body.dataset.conversions || 0) + 1);
  if (!r.doc) {
    setStatus('zavro-port could not convert ' + file.name + '.', true);
    return;
  }
  if (file.dialect === 'auto' && r.doc.dialect) guessed.set(file.id, r.doc.dialect);
  const clash = r.doc.files.find((o) => project.files.some((f) => f.name === o.name && f.convertedFrom !== file.name));
  if (clash) {
    setStatus('zavro-port would write ' + clash.name + ' over another file of the project: rename that file first.', true);
    return;
  }
  const wasMain = project.files[0] === file;
  const made = r.doc.files.map((o, i) => {
    const old = project.files.find((f) => f.name === o.name);
    if (old) {
      editor.forget(old.id);
      project.files.splice(project.files.indexOf(old), 1);
    }
    const f = textFile(o.name, r.texts[i]);
    f.convertedFrom = file.name;
    return f;
  });
  const at = project.files.indexOf(file) + 1;
  project.files.splice(at, 0, ...made);
  if (wasMain) {
    project.files.splice(project.files.indexOf(made[0]), 1);
    project.files.unshift(made[0]);
  }
  save();
  showTab(project.files.indexOf(made[0]));
  showCommandLine();
  showConversion(file, r);
  selectPane.get('convert-pane')();
  setStatus(r.exitCode === 0 ? 'Converted ' + file.name + ' into ' + made[0].name + ': zavro assembles it without an error'
    : 'Converted ' + file.name + ' into ' + made[0].name + ', with ' + (r.doc.problems.length + r.doc.zavroProblems.length) +
      ' lines to look at (the Conversion pane lists them)', r.exitCode !== 0);
}

function showConversion(file, r) {
  const d = r.doc;
  const holder = $('conversion');
  holder.replaceChildren();
  const line = (text) => {
    const p = document.createElement('div');
    p.textContent = text;
    holder.appendChild(p);
  };
  line(file.name + ': dialect ' + d.dialectName + (d.dialectReason ? ' (guessed: ' + d.dialectReason + ')' : '') + '; ' +
    d.linesRead + ' lines read, ' + d.linesChanged + ' changed, ' + d.renames + ' names renamed');
  const links = (list, what) => {
    for (const p of list) {
      const a = document.createElement('a');
      a.href = '#';
      a.className = 'error-link';
      a.textContent = p.file + ':' + p.line + ': ' + p.reason;
      a.title = what;
      a.addEventListener('click', (e) => { e.preventDefault(); goToLine(p.file, p.line); });
      holder.appendChild(a);
    }
  };
  links(d.problems, 'A line zavro-port does not convert');
  links(d.zavroProblems, 'zavro reports an error on the line converted from this one');
  const parts = [];
  if (d.problems.length) parts.push(d.problems.length + ' line' + (d.problems.length > 1 ? 's' : '') + ' not converted');
  if (d.zavroProblems.length) parts.push('zavro reports ' + d.zavroProblems.length + ' error' + (d.zavroProblems.length > 1 ? 's' : '') + ' on the converted lines');
  if (!parts.length && !d.assembled) parts.push('zavro did not assemble the converted files (exit code ' + d.zavroExitCode + ')');
  line(r.exitCode === 0 ? 'zavro assembles the converted files without an error.' : parts.join('; ') + '.');
}

// ---- results ----------------------------------------------------------------

let listingView = null;
let consoleView = null;
let objectView = null;

function clearResults() {
  result = null;
  listingView.setText('');
  consoleView.setText('');
  objectView.setText('');
  $('console-err').textContent = '';
  $('listing-name').textContent = '';
  $('object-name').textContent = '';
  $('exit-code').textContent = '';
  $('dl-listing').disabled = true;
  $('dl-object').disabled = true;
  $('memmap').innerHTML = '<span class="empty">Assemble to see where the code lands.</span>';
}

// The row (counted from 0) on which each byte offset of an output stands.
function rowsOf(bytes, offsets) {
  const wanted = [...new Set(offsets)].sort((x, y) => x - y);
  const rows = new Map();
  let row = 0;
  let k = 0;
  for (let i = 0; i < bytes.length && k < wanted.length; i++) {
    while (k < wanted.length && wanted[k] === i) rows.set(wanted[k++], row);
    if (bytes[i] === 10) row++;
  }
  return rows;
}

// The error lines of one output (the console or the listing file) that
// belong to a source line: {index, file, line}, by the offsets that the
// run's diagnostics give.
function errorLines(run, bytes, offsetOf) {
  const found = run.diagnostics.filter((d) => d.file !== '' && offsetOf(d) >= 0 && offsetOf(d) < bytes.length);
  const rows = rowsOf(bytes, found.map(offsetOf));
  return found.map((d) => ({ index: rows.get(offsetOf(d)), file: d.file, line: d.line }));
}

function linksOf(errors) {
  return new Map(errors.map((e) => [e.index, { file: e.file, line: e.line, title: e.file + ', line ' + e.line }]));
}

// The tab of a file name as the assembler wrote it (the main file may have
// been read under another name, see assemblerFiles).
function tabOf(file) {
  const k = project.files.findIndex((f) => f.name === file);
  return k < 0 && result && file === result.sourceFile ? 0 : k;
}

// The name the last assembly read a tab's file under, and the other way.
function runName(f) {
  return f === project.files[0] && result ? result.sourceFile : f.name;
}

function tabName(file) {
  const k = tabOf(file);
  return k < 0 ? file : project.files[k].name;
}

function goToLine(file, line) {
  const k = tabOf(file);
  if (k < 0) {
    setStatus('No tab holds ' + file + '.', true);
    return;
  }
  if (k !== active) showTab(k);
  editor.goToLine(line);
}

function objectText(bytes, format) {
  if (format !== 'bin') return decoder.decode(bytes).replace(/\r\n/g, '\n');
  const lines = [];
  for (let off = 0; off < bytes.length; off += 16) {
    const row = Array.from(bytes.subarray(off, off + 16));
    const hex = row.map((b) => b.toString(16).padStart(2, '0')).join(' ');
    const ascii = row.map((b) => (b >= 32 && b < 127 ? String.fromCharCode(b) : '.')).join('');
    lines.push(off.toString(16).padStart(6, '0') + '  ' + hex.padEnd(48) + ' ' + ascii);
  }
  return lines.join('\n');
}

let client = null;
let running = false;

function setRunning(on) {
  running = on;
  $('assemble').disabled = on || !document.body.dataset.ready;
  $('cancel').hidden = !on;
}

async function assemble() {
  if (!document.body.dataset.ready || running) return;
  const input = assemblerFiles(project);
  if (input.problem) {
    setStatus(input.problem, true);
    return;
  }
  const args = commandArguments(project);
  setRunning(true);
  const started = performance.now();
  const slow = setTimeout(() => setStatus('Assembling... (Cancel stops it)'), 300);
  let run;
  try {
    run = await client.assemble(input.files, args);
    document.body.dataset.assemblerRuns = String(++assemblerRuns);
  } catch (err) {
    clearTimeout(slow);
    setRunning(false);
    if (err instanceof Cancelled) setStatus('Stopped: ' + err.message + '. The page is ready again.', true);
    else setStatus(String(err.message || err) + '. The assembler has been loaded again.', true);
    document.body.dataset.runs = String(++runs);
    return;
  }
  clearTimeout(slow);
  setRunning(false);
  result = run;
  debug.assembled(run);
  const consoleErrors = errorLines(run, run.consoleBytes, (d) => d.consoleOffset);
  consoleView.setText(decoder.decode(run.consoleBytes), linksOf(consoleErrors));
  $('console-err').textContent = decoder.decode(run.errorBytes);
  listingView.setText(decoder.decode(run.listing).replace(/\r\n/g, '\n'),
    linksOf(errorLines(run, run.listing, (d) => d.listingOffset)));
  objectView.setText(objectText(run.object, run.objectFormat));
  $('listing-name').textContent = run.listing.length > 0 ? run.listingFile : '';
  $('object-name').textContent = run.object.length > 0 ? run.objectFile : '';
  $('dl-listing').disabled = run.listing.length === 0;
  $('dl-object').disabled = run.object.length === 0;
  $('dl-object').textContent = 'Download .' + (run.objectFile.split('.').pop() || 'hex');
  showMemoryMap($('memmap'), {
    segments: run.segments,
    loaded: run.loads.map((l) => ({ start: l.address, end: l.address + l.count })),
  });
  const ms = Math.round(performance.now() - started);
  const errorCount = run.diagnostics.filter((d) => d.severity === 'error' || d.severity === 'warning').length;
  setStatus(run.exitCode === 0 ? 'Exit code 0: no errors (' + ms + ' ms)'
    : run.exitCode === 4 ? 'Exit code 4: ' + errorCount + ' error' + (errorCount === 1 ? '' : 's') + ' reported'
      : 'Exit code ' + run.exitCode + ': the run stopped', run.exitCode !== 0);
  $('exit-code').textContent = 'exit code ' + run.exitCode;
  document.body.dataset.runs = String(++runs);
  document.body.dataset.lastRunMs = String(ms);
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name.replace(/^.*\//, '');
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// ---- pane tabs ----------------------------------------------------------------

function paneTabs(group) {
  const tabs = [...group.querySelectorAll(':scope > .tabbar > .tab')];
  const select = (t) => {
    for (const o of tabs) {
      const on = o === t;
      o.classList.toggle('active', on);
      o.setAttribute('aria-selected', String(on));
      o.tabIndex = on ? 0 : -1;
      $(o.dataset.pane).hidden = !on;
    }
  };
  tabs.forEach((t, i) => {
    t.addEventListener('click', () => select(t));
    t.addEventListener('keydown', (e) => {
      if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
      e.preventDefault();
      const next = tabs[(i + (e.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length];
      select(next);
      next.focus();
    });
  });
  return select;
}

// ---- start ----------------------------------------------------------------

// The debugger's current line: a file and line, shown in its tab.
let step = { file: null, line: 0 };
function showStep() {
  if (!editor) return;
  const here = step.file !== null && tabOf(step.file) === active;
  editor.setCurrentLine(here ? step.line : 0);
}

let debug = null;
const selectPane = new Map();

// The value of a name the program defines: the address (or the value) of
// the statement on whose line it stands as a label, after the last
// assembly.
function symbolValue(name) {
  if (!debug || !debug.map || !/^[A-Za-z_$?@.][\w$?@.]*$/.test(name)) return undefined;
  const label = new RegExp('^' + name.replace(/[$?.]/g, '\\$&') + '(:|\\s|$)');
  for (const f of project.files) {
    const lines = f.text.split('\n');
    for (let i = 0; i < lines.length; i++) {
      if (!label.test(lines[i])) continue;
      const v = debug.map.statement.get(runName(f) + '\0' + (i + 1)) ?? debug.map.statement.get(f.name + '\0' + (i + 1));
      if (v !== undefined) return v;
    }
  }
  return undefined;
}

async function start() {
  editor = createEditor($('editor'), {
    onChange: (id, state) => {
      const f = project.files.find((g) => g.id === id);
      if (!f) return;
      edited(f, state.doc.toString());
      save();
      if (f.dialect === 'auto') guessAgain(f);
    },
    onBreakpoints: () => { if (debug) debug.breakpointsChanged(); },
    onEditAttempt: editAttempt,
  });
  // A double click on a listing row with code sets a breakpoint at its
  // address (the row's first column), shown in the gutter of its line.
  const rowAddress = (text) => {
    const m = /^([0-9a-f]{4}) [0-9a-f]{2}/.exec(text);
    return m ? parseInt(m[1], 16) : -1;
  };
  listingView = new TextView($('listing'), {
    onLink: (l) => goToLine(l.file, l.line),
    onRowDoubleClick: (text) => {
      const address = rowAddress(text);
      if (address < 0 || !debug) return;
      const at = debug.toggleAddress(address);
      const where = hex4(address) + 'H';
      if (!at) setStatus('No source line of the last assembly placed code at ' + where + '.', true);
      else setStatus((at.on ? 'Breakpoint at ' : 'No breakpoint at ') + where + ' (' + tabName(at.file) + ', line ' + at.line + ')');
    },
    rowClass: (text) => (debug && debug.breaks.has(rowAddress(text)) ? 'tv-break' : ''),
  });
  consoleView = new TextView($('console'), { onLink: (l) => goToLine(l.file, l.line) });
  objectView = new TextView($('object'), { onLink: () => {} });
  for (const g of document.querySelectorAll('.panes')) {
    const select = paneTabs(g);
    for (const t of g.querySelectorAll(':scope > .tabbar > .tab')) selectPane.set(t.dataset.pane, () => select(t));
  }

  // On a phone the options start folded (their summary shows the command).
  if (matchMedia('(max-width: 760px)').matches) $('options-box').open = false;

  const menu = $('examples');
  EXAMPLES.forEach((ex, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = ex.name + (ex.summary ? ' - ' + ex.summary : '');
    menu.appendChild(o);
  });
  menu.addEventListener('change', () => {
    const ex = EXAMPLES[+menu.value];
    menu.value = '';
    if (ex) openExample(ex);
  });

  // The project: from a link, else the one kept in this browser, else the
  // first example.
  let shared = null;
  try {
    shared = decodeShare(location.hash);
  } catch (err) {
    notice('link', ['This link does not hold a readable project (' + err.message + ').'], {});
  }
  if (shared) {
    // Names as a tab takes them (a link is made by anyone): others are dropped.
    const files = [];
    for (const f of shared.files)
      if (nameProblem(f.name, files, null) === null) files.push(Object.assign(textFile(f.name, f.text), { dialect: f.dialect }));
    setProject(files.length > 0 ? files : [textFile('program.a85', '')], shared.options, { link: true });
  } else {
    let stored = null;
    try {
      stored = await loadProject();
    } catch (err) {
      notice('save', ['The files kept in this browser cannot be read (' + (err.name || err.message) + '); changes will not be kept.']);
    }
    if (stored && Array.isArray(stored.files) && stored.files.length > 0) {
      project.files = stored.files.map(fileFromRecord);
      project.options = cleanOptions(stored.options);
      writeOptions();
      showTab(Math.min(stored.active | 0, project.files.length - 1));
    } else if (EXAMPLES.length > 0) {
      project.files = EXAMPLES[0].files.map((f) => textFile(f.name, f.text));
      project.options = optionsFromWords(EXAMPLES[0].options);
      writeOptions();
      showTab(0);
    } else {
      writeOptions();
      showTab(0);
    }
  }

  document.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      assemble();
    }
  });
  for (const el of document.querySelectorAll('#options input')) {
    el.addEventListener('input', readOptions);
    el.addEventListener('change', readOptions);
  }
  $('assemble').addEventListener('click', assemble);
  $('cancel').addEventListener('click', () => client.cancel('cancelled'));
  $('new-program').addEventListener('click', () => openProject([textFile('program.a85', '')], DEFAULT_OPTIONS, 'an empty program'));
  $('add-tab').addEventListener('click', addTab);
  $('open-files').addEventListener('click', () => { $('file-input').dataset.add = ''; $('file-input').click(); });
  $('add-files').addEventListener('click', () => { $('file-input').dataset.add = 'true'; $('file-input').click(); });
  $('open-folder').addEventListener('click', () => $('folder-input').click());
  $('file-input').addEventListener('change', async (e) => {
    const picked = pickedFiles(e.target.files);
    e.target.value = '';
    await openPicked(picked, e.target.dataset.add === 'true');
  });
  $('folder-input').addEventListener('change', async (e) => {
    const picked = pickedFiles(e.target.files);
    e.target.value = '';
    await openPicked(picked, false);
  });
  $('download-zip').addEventListener('click', downloadZip);
  $('file-dialect').addEventListener('change', () => {
    const f = project.files[active];
    if (fromLink) return editAttempt();
    f.dialect = $('file-dialect').value;
    save();
    renderTabs();
    editor.setLanguage(languageOf(f));
    guessOnce(f);
    if (f.dialect) convert(f);
  });
  $('convert').addEventListener('click', () => convert(project.files[active]));
  $('menu-toggle').addEventListener('click', () => {
    const open = document.body.classList.toggle('menu-open');
    $('menu-toggle').setAttribute('aria-expanded', String(open));
  });
  $('share').addEventListener('click', shareLink);
  $('dl-listing').addEventListener('click', () => result && download(result.listing, result.listingFile));
  $('dl-object').addEventListener('click', () => result && download(result.object, result.objectFile));
  window.addEventListener('beforeunload', () => { saveNow(); });
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith('#project=')) location.reload();
    else openLinkedExample();
  });
  openLinkedExample();

  // Drop: a .zip or a folder opens as a project; loose files are added.
  let dragDepth = 0;
  document.addEventListener('dragenter', (e) => {
    if (![...e.dataTransfer.types].includes('Files')) return;
    dragDepth += 1;
    $('drop-overlay').hidden = false;
  });
  document.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) $('drop-overlay').hidden = true;
  });
  document.addEventListener('dragover', (e) => { if ([...e.dataTransfer.types].includes('Files')) e.preventDefault(); });
  document.addEventListener('drop', async (e) => {
    if (![...e.dataTransfer.types].includes('Files')) return;
    e.preventDefault();
    dragDepth = 0;
    $('drop-overlay').hidden = true;
    const items = [...e.dataTransfer.items].map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
    const folder = items.some((i) => i && i.isDirectory);
    const picked = await droppedFiles(e.dataTransfer);
    const zipOnly = picked.length === 1 && /\.zip$/i.test(picked[0].name);
    await openPicked(picked, !(folder || zipOnly));
  });

  debug = new Debugger({
    $,
    get client() { return client; },
    setStatus,
    projectOptions: () => project.options,
    symbolValue,
    breakpointsOf: () => project.files.flatMap((f) => editor.breakpoints(f.id).map((b) => ({ file: runName(f), ...b }))),
    breakpointsAt: (file, line) => {
      const f = project.files[tabOf(file)];
      const b = f && editor.breakpoints(f.id).find((x) => x.line === line);
      return b ? b.offsets : [];
    },
    setBreakpoints: (file, line, offsets) => {
      const f = project.files[tabOf(file)];
      if (f) editor.setBreakpoints(f.id, f.text, line, offsets);
    },
    breakpointsShown: () => listingView.render(true),
    showLocation: (file, line) => {
      step = { file, line };
      if (file !== null) {
        const k = tabOf(file);
        if (k >= 0 && k !== active) showTab(k);
      }
      showStep();
    },
    showMachine: () => {
      selectPane.get('machine-pane')();
      selectPane.get('terminal-pane')();
    },
    assembleForRun: async () => {
      await assemble();
      return result && result.exitCode !== 1 ? result : null;
    },
  });
  document.addEventListener('keydown', (e) => {
    const keys = { F5: 'dbg-continue', F10: 'dbg-over', F11: 'dbg-step' };
    if (keys[e.key] && !$(keys[e.key]).disabled) {
      e.preventDefault();
      $(keys[e.key]).click();
    }
  });

  client = new AssemblerClient({
    onMachine: (m) => debug.message(m),
    onDetected: guessedDialect,
    onReady: (words) => {
      setLanguages(words);
      fillDialects(words.dialects.dialects);
      document.body.dataset.ready = 'true';
      if (!running) setRunning(false);
      if (runs === 0) setStatus('Ready: press Assemble or Ctrl+Enter');
    },
    onFailed: (message) => setStatus('The assembler could not be loaded: ' + message, true),
  });
}

start();
