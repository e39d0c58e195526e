// The page's side of the worker (worker.js): starts it, sends it runs and
// ends it when a run is cancelled or takes too long, then starts a new one.
//
// Messages to the worker:
//   {type: 'assemble', id, files: [{name, bytes}], args: [string]}
//   {type: 'port', id, files, args, input, dialect, output}
//                                           a conversion by zavro-port
//   {type: 'load', cpu, cpm, bytes, format, address, breakpoints}
//                                           a machine with an object file
//                                           (cpu 0 8080, 1 8085; format 0
//                                           HEX, 1 binary at address, 2
//                                           S-records)
//   {type: 'run' | 'step' | 'over' | 'stop'}
//   {type: 'input', text}, {type: 'breakpoints', addresses},
//   {type: 'interrupt', which, rst}
//   {type: 'set', register, value} | {type: 'set', address, bytes}
//                                           a register (A ... L, F, BC, DE,
//                                           HL, SP, PC) or memory of the
//                                           stopped machine
//   {type: 'detect', key, text}             the dialect zavro-port would
//                                           guess for a text
// Messages from the worker:
//   {type: 'ready', words}                  loaded; the predefined words and
//                                           the dialects zavro-port reads
//   {type: 'ported', id, result}            {exitCode, doc, texts}: the
//                                           conversion's result document
//                                           (web/zavro_web.cpp lists it)
//   {type: 'assembled', id, result}         result: the run's result document
//                                           (web/zavro_web.cpp lists it) with
//                                           consoleBytes, errorBytes, listing
//                                           and object (bytes) beside it
//   {type: 'failed', id?, message}          could not load, or the module
//                                           stopped (it is then replaced)
//   {type: 'loaded', error?, state, memory} the machine is loaded (or not)
//   {type: 'output', output}                what a running program wrote
//   {type: 'paused', reason, output, state, memory}
//                                           the program stopped: reason is
//                                           stepped, breakpoint, input,
//                                           halted, ended, unsupported,
//                                           undefined or stopped
//   {type: 'interrupted', taken, state}
//   {type: 'changed', reason, output, state, memory}
//                                           after a 'set' (reason 'refused'
//                                           when the register was not set)
//   {type: 'detected', key, dialect}

// A run that takes longer than this is stopped (the command-line program
// takes well under a second on the largest real programs).
export const TIME_LIMIT_MS = 30000;

export class Cancelled extends Error {}

export class AssemblerClient {
  constructor({ onReady, onFailed, onMachine, onDetected }) {
    this.onReady = onReady;
    this.onFailed = onFailed;
    this.onMachine = onMachine;
    this.onDetected = onDetected;
    this.worker = null;
    this.pending = null;   // {id, resolve, reject, timer}
    this.nextId = 1;
    this.ready = null;
    this.start();
  }

  start() {
    const worker = new Worker('worker.js');
    this.worker = worker;
    this.ready = new Promise((resolve, reject) => {
      worker.onmessage = (e) => {
        const m = e.data;
        if (m.type === 'ready') {
          resolve();
          this.onReady(m.words);
        } else if (m.type === 'failed' && m.id === undefined) {
          reject(new Error(m.message));
          this.onFailed(m.message);
        } else if (m.type === 'detected') {
          this.onDetected(m.key, m.dialect);
        } else if (m.id === undefined) {
          this.onMachine(m);
        } else {
          this.answer(m);
        }
      };
      worker.onerror = (e) => {
        e.preventDefault();
        const message = e.message || 'the worker could not be started';
        reject(new Error(message));
        if (this.pending) this.finish(null, new Error(message));
        else this.onFailed(message);
      };
    });
    this.ready.catch(() => {});
  }

  answer(m) {
    if (!this.pending || m.id !== this.pending.id) return;
    if (m.type === 'assembled' || m.type === 'ported') this.finish(m.result, null);
    else if (m.type === 'failed') {
      this.restart();
      this.finish(null, new Error('the assembler stopped: ' + m.message));
    }
  }

  finish(result, error) {
    const p = this.pending;
    if (!p) return;
    this.pending = null;
    clearTimeout(p.timer);
    if (error) p.reject(error);
    else p.resolve(result);
  }

  restart() {
    this.worker.terminate();
    this.start();
  }

  get busy() {
    return this.pending !== null;
  }

  // One run; resolves with its result, rejects with Cancelled when it is
  // cancelled or over the time limit.
  assemble(files, args) {
    return this.request({ type: 'assemble', files, args });
  }

  // A conversion by zavro-port: resolves with {exitCode, doc, texts}.
  port(files, args, input, dialect, output) {
    return this.request({ type: 'port', files, args, input, dialect, output });
  }

  async request(message) {
    if (this.pending) this.cancel('a new run was started');
    await this.ready;
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => this.cancel('the run took longer than ' + TIME_LIMIT_MS / 1000 + ' s'), TIME_LIMIT_MS);
      this.pending = { id, resolve, reject, timer };
      this.worker.postMessage({ ...message, id });
    });
  }

  // A message for the simulator in the worker (see machineMessage there);
  // its answers go to onMachine.
  machine(message) {
    this.worker.postMessage(message);
  }

  // Asks which dialect zavro-port would guess for a text; the answer goes
  // to onDetected(key, name).  Nothing is cancelled for it: it waits behind
  // a run, and a worker that is replaced forgets it.
  detect(key, text) {
    this.ready.then(() => this.worker.postMessage({ type: 'detect', key, text }), () => {});
  }

  cancel(why) {
    if (!this.pending) return;
    this.restart();
    this.finish(null, new Cancelled(why));
  }
}
