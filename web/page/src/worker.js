// The worker that runs the assembler off the page's thread, so that a long
// run never stops the editor and can be cancelled (the page ends the worker
// and starts a new one).  It loads the compiled assembler (zavro.js and
// zavro.wasm) and the definition file, then answers the page's requests.
//
// The messages are listed in client.js, the page's side.
import { decodeNames } from './names.js';

/* global importScripts, createZavroModule */
importScripts('zavro.js');

const decoder = new TextDecoder('utf-8');
let zavro = null;

function withBytes(bytes, use) {
  const ptr = zavro._malloc(bytes.length + 1);
  zavro.HEAPU8.set(bytes, ptr);
  zavro.HEAPU8[ptr + bytes.length] = 0;
  try {
    return use(ptr, bytes.length);
  } finally {
    zavro._free(ptr);
  }
}

const encoder = new TextEncoder();
const withString = (text, use) => withBytes(encoder.encode(text), use);

function output(which) {
  const ptr = zavro._zavroOutputData(which);
  const size = zavro._zavroOutputSize(which);
  return zavro.HEAPU8.slice(ptr, ptr + size);
}

// The module's functions and the result document are listed at the top of
// web/zavro_web.cpp.
const CONSOLE = 0;
const ERROR_STREAM = 1;
const FIRST_FILE = 2;

function cString(ptr) {
  return decoder.decode(zavro.HEAPU8.subarray(ptr, zavro.HEAPU8.indexOf(0, ptr)));
}

// A new run's input: its files and arguments.
function setInput(files, args) {
  zavro._zavroReset();
  for (const f of files)
    withString(f.name, (name) => withBytes(f.bytes, (data, size) => zavro._zavroAddFile(name, data, size)));
  for (const a of args) withString(a, (ptr) => zavro._zavroAddArgument(ptr));
}

// One run on the given files and arguments: the result document, with the
// bytes of the console, the error stream, the listing and the object file.
function assemble({ files, args }) {
  setInput(files, args);
  zavro._zavroRun();
  const run = JSON.parse(cString(zavro._zavroResult()));
  const fileBytes = (name) => {
    const i = run.files.findIndex((f) => f.name === name);
    return i < 0 ? new Uint8Array(0) : output(FIRST_FILE + i);
  };
  run.consoleBytes = output(CONSOLE);
  run.errorBytes = output(ERROR_STREAM);
  run.listing = fileBytes(run.listingFile);
  run.object = fileBytes(run.objectFile);
  return run;
}

// A conversion by zavro-port of the file input among files, checked with
// the arguments (the options after the file name).
function port({ files, args, input, dialect, output: name }) {
  setInput(files, args);
  const exitCode = withString(input, (i) => withString(dialect, (d) => withString(name, (o) => zavro._zavroPort(i, d, o))));
  if (exitCode === 2) return { exitCode, doc: null, texts: [] };
  const doc = JSON.parse(cString(zavro._zavroPortResult()));
  const texts = doc.files.map((f, i) => {
    const ptr = zavro._zavroPortFileData(i);
    return decoder.decode(zavro.HEAPU8.subarray(ptr, ptr + zavro._zavroPortFileSize(i)));
  });
  return { exitCode, doc, texts };
}

// The dialects zavro-port reads, with their descriptions (for the menu and
// the editor's colours).
function dialects() {
  return JSON.parse(cString(zavro._zavroPortDialects()));
}

// The dialect that zavro-port's guess takes for a text.
function detect(text) {
  return withString(text, (ptr, size) => cString(zavro._zavroPortDetect(ptr, size)));
}

async function load() {
  const [module, defs] = await Promise.all([createZavroModule(), fetch('8085.defs').then((r) => {
    if (!r.ok) throw new Error('8085.defs: HTTP ' + r.status);
    return r.arrayBuffer();
  })]);
  zavro = module;
  withBytes(new Uint8Array(defs), (ptr, size) => zavro._zavroSetDefinitions(ptr, size));
  return { ...decodeNames(cString(zavro._zavroPredefinedNames())), dialects: dialects() };
}

load().then((words) => postMessage({ type: 'ready', words }), (err) => postMessage({ type: 'failed', message: String(err) }));

// ---- the machine ----------------------------------------------------------

const REASONS = ['budget', 'stepped', 'breakpoint', 'input', 'halted', 'ended', 'unsupported', 'undefined', 'stopped'];
// States a slice of running: a few milliseconds, after which the worker
// looks at its messages (Stop, input, interrupts) and posts the output.
const SLICE = 2000000;
let machine = null;   // {running, waiting}

function machineState() {
  return JSON.parse(cString(zavro._zavroMachineState()));
}

function machineReport(type, reason) {
  const memory = zavro.HEAPU8.slice(zavro._zavroMachineMemory(), zavro._zavroMachineMemory() + 0x10000);
  postMessage({ type, reason, output: cString(zavro._zavroMachineOutput()), state: machineState(), memory }, [memory.buffer]);
}

function runSlice() {
  if (!machine || !machine.running) return;
  const reason = REASONS[zavro._zavroMachineGo(0, SLICE)] || 'stopped';
  if (reason === 'budget') {
    const output = cString(zavro._zavroMachineOutput());
    if (output) postMessage({ type: 'output', output });
    setTimeout(runSlice, 0);
    return;
  }
  machine.running = false;
  machine.waiting = reason === 'input';
  machineReport('paused', reason);
}

function machineMessage(m) {
  switch (m.type) {
    case 'load': {
      const failed = withBytes(m.bytes, (ptr, size) => zavro._zavroMachineLoad(m.cpu, m.cpm, ptr, size, m.format, m.address));
      if (failed) {
        machine = null;
        postMessage({ type: 'loaded', error: cString(zavro._zavroMachineError()) });
        return;
      }
      machine = { running: false, waiting: false };
      for (const a of m.breakpoints) zavro._zavroMachineBreakpoint(a, 1);
      machineReport('loaded', null);
      return;
    }
    case 'breakpoints':
      if (!machine) return;
      zavro._zavroMachineClearBreakpoints();
      for (const a of m.addresses) zavro._zavroMachineBreakpoint(a, 1);
      return;
    case 'run':
      if (!machine || machine.running) return;
      machine.running = true;
      machine.waiting = false;
      runSlice();
      return;
    case 'step':
    case 'over': {
      if (!machine || machine.running) return;
      const reason = REASONS[zavro._zavroMachineGo(m.type === 'step' ? 1 : 2, SLICE * 50)] || 'stopped';
      machineReport('paused', reason === 'budget' ? 'stepped' : reason);
      return;
    }
    case 'stop':
      if (!machine) return;
      if (machine.running) {
        machine.running = false;
        machineReport('paused', 'stopped');
      }
      return;
    case 'input':
      if (!machine) return;
      withString(m.text, (ptr, size) => zavro._zavroMachineInput(ptr, size));
      if (machine.waiting) {
        machine.running = true;
        machine.waiting = false;
        runSlice();
      }
      return;
    case 'interrupt':
      if (machine) postMessage({ type: 'interrupted', taken: zavro._zavroMachineInterrupt(m.which, m.rst) === 1, state: machineState() });
      return;
    case 'set': {
      // A register or bytes of memory, while the program is stopped.
      if (!machine || machine.running) return;
      let done = true;
      if (m.register) done = withString(m.register, (ptr) => zavro._zavroMachineSetRegister(ptr, m.value)) === 1;
      else withBytes(m.bytes, (ptr, size) => zavro._zavroMachineSetMemory(m.address, ptr, size));
      machineReport('changed', done ? null : 'refused');
      return;
    }
  }
}

onmessage = (e) => {
  const { type, id } = e.data;
  if (type === 'port') {
    try {
      postMessage({ type: 'ported', id, result: port(e.data) });
    } catch (err) {
      postMessage({ type: 'failed', id, message: String(err) });
    }
    return;
  }
  if (type === 'detect') {
    if (zavro) postMessage({ type: 'detected', key: e.data.key, dialect: detect(e.data.text) });
    return;
  }
  if (type !== 'assemble') {
    if (zavro) machineMessage(e.data);
    return;
  }
  try {
    const result = assemble(e.data);
    postMessage({ type: 'assembled', id, result },
      [result.consoleBytes.buffer, result.errorBytes.buffer, result.listing.buffer, result.object.buffer]);
  } catch (err) {
    // The module stopped (out of memory, say) and cannot be used again.
    postMessage({ type: 'failed', id, message: String(err) });
  }
};
