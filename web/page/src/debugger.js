// Running and debugging the assembled program on the simulator in the
// worker: Run, Step, Step over, Continue, Stop; breakpoints on source
// lines; the registers and flags, which can be set as memory can; a memory
// view that follows an address or a symbol; the terminal for the program's
// console; the 8085's interrupt inputs.  Source lines and addresses are
// matched through the line map of the assembler's result.
import { hex4 } from './memmap.js';

const hex2 = (v) => v.toString(16).toUpperCase().padStart(2, '0');
// A hexadecimal number as the source writes it (0C6H).
const hexNumber = (digits) => (/^[A-F]/.test(digits) ? '0' : '') + digits + 'H';

// Addresses and source lines of a run's result: for each address that a
// statement placed a code byte at, the statement's source and line.
// statement: the address (or, for EQU and the like, the value) of each
// statement's line, whether or not it placed bytes.
export function lineMap(run) {
  const byAddress = new Map();
  const byLine = new Map();      // "file\0line" -> first address with code
  const statement = new Map();   // "file\0line" -> its address or value
  for (const [source, line, address, count, flags] of run.lines) {
    const file = run.sources[source];
    const key = file + '\0' + line;
    if (!statement.has(key)) statement.set(key, address);
    if (count === 0 || (flags & 1)) continue;
    if (!byLine.has(key)) byLine.set(key, address);
    for (let k = 0; k < count; k++) {
      const a = (address + k) & 0xffff;
      if (!byAddress.has(a)) byAddress.set(a, { file, line });
    }
  }
  return { byAddress, byLine, statement };
}

// A number as the source writes it: digits with a base letter (0F000H,
// 1010B, 17O, 100D), else decimal; NaN for anything else.
export function literal(text) {
  const m = /^([0-9][0-9A-Za-z]*?)([HhBbOoQqDdTt]?)$/.exec(text.trim());
  if (!m) return NaN;
  const base = { h: 16, b: 2, o: 8, q: 8, d: 10, t: 10 }[m[2].toLowerCase()] || 10;
  return [...m[1]].every((c) => parseInt(c, 36) < base) ? parseInt(m[1], base) : NaN;
}

// The same, as a 16-bit address.
export function sourceNumber(text) {
  const v = literal(text);
  return Number.isNaN(v) ? v : v & 0xffff;
}

const FLAGS = [['S', 0x80], ['Z', 0x40], ['AC', 0x10], ['P', 0x04], ['CY', 0x01]];
const BYTE_REGISTERS = ['A', 'F', 'B', 'C', 'D', 'E', 'H', 'L'];
const WORD_REGISTERS = ['BC', 'DE', 'HL', 'SP', 'PC'];

// The words of a "set" field: blanks or commas between them, a quoted
// string one word.
const setWords = (text) => text.match(/'[^']*'?|"[^"]*"?|[^\s,]+/g) || [];

// The bytes of a word of the field: a byte's number, or a quoted string's
// characters (Latin-1); null for anything else.
function bytesOf(word) {
  if (/^['"]/.test(word)) {
    const chars = [...word.slice(1, word.length > 1 && word.endsWith(word[0]) ? -1 : undefined)];
    return chars.every((c) => c.charCodeAt(0) < 256) ? chars.map((c) => c.charCodeAt(0)) : null;
  }
  const v = literal(word);
  return v <= 0xff ? [v] : null;
}

const REASON_TEXT = {
  stepped: 'Stepped', breakpoint: 'Stopped at a breakpoint', input: 'Waiting for input in the terminal',
  halted: 'Halted (HLT)', ended: 'The program ended', unsupported: 'Stopped: a CP/M call that this system does not provide',
  undefined: 'Stopped: no instruction at PC', stopped: 'Stopped', loaded: 'Loaded',
};

export class Debugger {
  // page: {client, $, editor hooks: showLocation(file, line), breakpointsOf() -> [{file, line, offsets}],
  //        breakpointsAt(file, line) -> offsets, setBreakpoints(file, line, offsets), breakpointsShown(),
  //        assembleForRun() -> Promise<result|null>, setStatus(text, error), projectOptions() -> options};
  //        files are named as the assembly's line map names them.
  constructor(page) {
    this.page = page;
    this.map = null;
    this.symbols = new Map();
    this.state = null;
    this.memory = null;
    this.running = false;
    this.loaded = false;
    this.terminal = '';
    this.breaks = new Set();   // the addresses of the breakpoints, after the last assembly
    const $ = page.$;
    this.el = {
      run: $('run'), cont: $('dbg-continue'), step: $('dbg-step'), over: $('dbg-over'), stop: $('dbg-stop'),
      regs: $('registers'), mem: $('memory'), memAt: $('mem-at'), term: $('terminal'), input: $('terminal-input'),
      cpu: $('run-cpu'), mode: $('run-mode'), note: $('dbg-note'), set: $('dbg-set'),
    };
    this.el.run.addEventListener('click', () => this.start());
    this.el.cont.addEventListener('click', () => this.go('run'));
    this.el.step.addEventListener('click', () => this.go('step'));
    this.el.over.addEventListener('click', () => this.go('over'));
    this.el.stop.addEventListener('click', () => page.client.machine({ type: 'stop' }));
    this.el.memAt.addEventListener('input', () => this.showMemory());
    for (const b of document.querySelectorAll('[data-interrupt]'))
      b.addEventListener('click', () => page.client.machine({ type: 'interrupt', which: +b.dataset.interrupt, rst: 7 }));
    this.el.input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      this.send(this.el.input.value + '\n');
      this.el.input.value = '';
    });
    // "REG VALUE" or "ADDRESS BYTE..." sets a register or memory; a click
    // on a register puts it into the field, one on a flag turns it over.
    this.el.set.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        if (this.set(this.el.set.value)) this.el.set.value = '';
      } else if (e.key === 'Escape') {
        this.el.set.value = '';
      }
    });
    this.el.regs.addEventListener('click', (e) => {
      const reg = e.target.closest('[data-reg]');
      const flag = e.target.closest('[data-flag]');
      if (flag && this.state) this.set('F ' + hexNumber(hex2(this.state.f ^ +flag.dataset.flag)));
      if (!reg) return;
      this.el.set.value = reg.dataset.reg + ' ' + hexNumber(reg.dataset.value);
      this.el.set.focus();
      this.el.set.setSelectionRange(reg.dataset.reg.length + 1, this.el.set.value.length);
    });
    this.controls();
  }

  // Sets what the field's text names: a register to a value (a number, or
  // for a word register also a register pair or a symbol), or the bytes of
  // memory at an address (numbers or quoted text).  Returns false, with a
  // message, when the text says neither.
  set(text) {
    if (!this.loaded || this.running) return false;
    const words = setWords(text);
    const name = (words[0] || '').toUpperCase();
    let message = null;
    if (BYTE_REGISTERS.includes(name) && words.length === 2) {
      const v = literal(words[1]);
      if (v <= 0xff) message = { type: 'set', register: name, value: v };
    } else if (WORD_REGISTERS.includes(name) && words.length === 2) {
      const v = this.addressOf(words[1]);
      if (!Number.isNaN(v)) message = { type: 'set', register: name, value: v };
    } else if (words.length >= 2) {
      const address = this.addressOf(words[0]);
      const bytes = words.slice(1).map(bytesOf);
      if (!Number.isNaN(address) && bytes.every(Boolean))
        message = { type: 'set', address, bytes: Uint8Array.from(bytes.flat()) };
    }
    if (!message) {
      this.page.setStatus('Set what? A register and a value (A 12H, HL 1234H, SP STACK) or an address and bytes (0100H 3EH 01H, BUF \'text\').', true);
      return false;
    }
    this.pendingSet = message.register ? message.register + ' to ' + hexNumber(message.register.length === 1 ? hex2(message.value) : hex4(message.value))
      : message.bytes.length + ' byte' + (message.bytes.length === 1 ? '' : 's') + ' at ' + hex4(message.address) + 'H';
    this.page.client.machine(message);
    return true;
  }

  // An address as the fields take it: a register pair (HL, SP, PC...), a
  // symbol of the program or a number up to FFFFH; NaN when it is none.
  addressOf(text) {
    const s = this.state;
    const regs = s ? { PC: s.pc, SP: s.sp, HL: (s.h << 8) | s.l, DE: (s.d << 8) | s.e, BC: (s.b << 8) | s.c } : {};
    const n = literal(text);
    return regs[text.toUpperCase()] ?? this.page.symbolValue(text) ?? (n <= 0xffff ? n : NaN);
  }

  send(text) {
    if (!this.loaded) return;
    this.page.client.machine({ type: 'input', text });
  }

  controls() {
    const idle = this.loaded && !this.running;
    this.el.cont.disabled = !idle;
    this.el.step.disabled = !idle;
    this.el.over.disabled = !idle;
    this.el.stop.disabled = !this.running;
    for (const b of document.querySelectorAll('[data-interrupt]')) b.disabled = !this.loaded;
    this.el.set.disabled = !idle;
    for (const b of this.el.regs.querySelectorAll('button')) b.disabled = !idle;
  }

  // Assembles, loads the object file and runs it (Run), or, with step,
  // stops before the first instruction.
  async start() {
    document.body.dataset.machine = 'loading';
    const run = await this.page.assembleForRun();
    if (!run) {
      document.body.dataset.machine = 'none';
      return;
    }
    if (run.object.length === 0) {
      this.page.setStatus('Nothing to run: the assembly wrote no object file.', true);
      document.body.dataset.machine = 'none';
      return;
    }
    const format = { hex: 0, bin: 1, mot: 2 }[run.objectFormat];
    const offset = sourceNumber(this.page.projectOptions().offset || '0') || 0;
    const lowest = run.loads.length > 0 ? (run.loads[0].address + offset) & 0xffff : 0;
    const cpm = this.el.mode.value === 'auto' ? lowest === 0x100 : this.el.mode.value === 'cpm';
    const cpu = this.el.cpu.value === 'auto' ? (cpm ? 0 : 1) : +this.el.cpu.value;
    this.terminal = '';
    this.el.term.textContent = '';
    this.loaded = false;
    this.running = false;
    this.pendingRun = true;
    document.body.dataset.machine = 'loading';
    this.page.client.machine({ type: 'load', cpu, cpm: cpm ? 1 : 0, bytes: run.object, format, address: offset, breakpoints: this.breakpointAddresses() });
    this.el.note.textContent = (cpm ? 'CP/M program' : 'board, console on ports 10H/11H') + ', ' + (cpu ? '8085' : '8080');
    this.page.showMachine();
  }

  go(what) {
    if (!this.loaded || this.running) return;
    this.page.client.machine({ type: 'breakpoints', addresses: this.breakpointAddresses() });
    this.running = what === 'run';
    this.page.showLocation(null, 0);
    this.controls();
    this.page.client.machine({ type: what });
    document.body.dataset.machine = this.running ? 'running' : 'stepping';
  }

  // A new assembly: its line map places the breakpoints.
  assembled(run) {
    this.map = lineMap(run);
    this.breakpointsChanged();
  }

  // A breakpoint at the address of a listing row, on or off.  It is kept
  // with the source line whose code holds the address (so that the line's
  // gutter shows it).  Returns {file, line, on}, or null when no line of
  // the last assembly placed code there.
  toggleAddress(address) {
    const at = this.map && this.map.byAddress.get(address);
    if (!at) return null;
    const offset = (address - this.map.byLine.get(at.file + '\0' + at.line)) & 0xffff;
    const offsets = new Set(this.page.breakpointsAt(at.file, at.line));
    const on = !offsets.has(offset);
    if (on) offsets.add(offset);
    else offsets.delete(offset);
    this.page.setBreakpoints(at.file, at.line, [...offsets].sort((a, b) => a - b));
    this.breakpointsChanged();
    return { ...at, on };
  }

  breakpointAddresses() {
    const out = [];
    if (!this.map) return out;
    for (const { file, line, offsets } of this.page.breakpointsOf()) {
      const a = this.map.byLine.get(file + '\0' + line);
      if (a !== undefined) for (const o of offsets) out.push((a + o) & 0xffff);
    }
    return out;
  }

  breakpointsChanged() {
    const addresses = this.breakpointAddresses();
    this.breaks = new Set(addresses);
    if (this.loaded) this.page.client.machine({ type: 'breakpoints', addresses });
    this.page.breakpointsShown();
  }

  // A message from the worker's machine.
  message(m) {
    if (m.output) this.write(m.output);
    if (m.type === 'output') return;
    if (m.type === 'loaded') {
      if (m.error) {
        this.page.setStatus('The object file cannot be loaded: ' + m.error, true);
        document.body.dataset.machine = 'none';
        return;
      }
      this.loaded = true;
      this.update(m.state, m.memory, 'loaded');
      if (this.pendingRun) {
        this.pendingRun = false;
        this.go('run');
      }
      return;
    }
    if (m.type === 'interrupted') {
      this.page.setStatus(m.taken ? 'The interrupt is requested.' : 'The interrupt is masked or not on this processor.', !m.taken);
      this.state = m.state;
      this.showRegisters();
      return;
    }
    if (m.type === 'changed') {
      this.state = m.state;
      this.memory = m.memory;
      this.showRegisters();
      this.showMemory();
      this.controls();
      if (m.reason === 'refused') this.page.setStatus('The machine did not take ' + this.pendingSet + '.', true);
      else this.page.setStatus('Set ' + this.pendingSet + '; next: ' + m.state.instruction);
      const at = this.map && this.map.byAddress.get(m.state.pc);
      this.page.showLocation(at ? at.file : null, at ? at.line : 0);
      return;
    }
    if (m.type === 'paused') {
      this.running = m.reason === 'input';
      this.update(m.state, m.memory, m.reason);
    }
  }

  write(text) {
    this.terminal += text;
    if (this.terminal.length > 200000) this.terminal = this.terminal.slice(-150000);
    this.el.term.textContent = this.terminal;
    this.el.term.scrollTop = this.el.term.scrollHeight;
  }

  update(state, memory, reason) {
    this.state = state;
    this.memory = memory;
    this.controls();
    this.showRegisters();
    this.showMemory();
    let text = REASON_TEXT[reason] || reason;
    const where = reason === 'ended' || reason === 'input' ? '' : ' at ' + hex4(state.pc) + 'H: ' + state.instruction;
    if (reason === 'unsupported')
      text += ' (' + (state.call === 1 ? 'BDOS ' : 'BIOS ') + state.function + (state.callName ? ', ' + state.callName : '') + ')';
    this.page.setStatus(text + where, reason === 'undefined' || reason === 'unsupported');
    document.body.dataset.machine = reason;
    const at = this.map && this.map.byAddress.get(state.pc);
    if (reason !== 'ended' && reason !== 'input' && at) this.page.showLocation(at.file, at.line);
    else this.page.showLocation(null, 0);
  }

  showRegisters() {
    const s = this.state;
    if (!s) return;
    const reg = (n, text) => `<button class="reg" data-reg="${n}" data-value="${text}" title="Set ${n}"><b>${n}</b> ${text}</button>`;
    const pair = (n, v) => reg(n, hex4(v));
    const flags = FLAGS.map(([n, bit]) =>
      `<button class="flag${s.f & bit ? ' on' : ''}" data-flag="${bit}" aria-pressed="${s.f & bit ? 'true' : 'false'}" title="Flag ${n}: turn over">${n}</button>`).join('');
    this.el.regs.innerHTML = reg('A', hex2(s.a)) + pair('BC', (s.b << 8) | s.c) + pair('DE', (s.d << 8) | s.e) +
      pair('HL', (s.h << 8) | s.l) + pair('SP', s.sp) + pair('PC', s.pc) +
      `<span class="flags" role="group" aria-label="Flags">${flags}</span>` +
      `<span class="reg"><b>states</b> ${s.states}</span>` +
      `<span class="reg"><b>IE</b> ${s.interruptsEnabled ? 'on' : 'off'}</span>` +
      `<span class="reg" title="RST 7.5, 6.5, 5.5 masked (1)"><b>masks</b> ${(s.masks & 7).toString(2).padStart(3, '0')}</span>` +
      `<span class="reg code"><b>next</b> ${s.instruction.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</span>`;
    const idle = this.loaded && !this.running;
    for (const b of this.el.regs.querySelectorAll('button')) b.disabled = !idle;
  }

  // The memory view: 16 rows of 16 bytes from an address, a register pair
  // (HL, SP, PC...) or a symbol of the program.
  showMemory() {
    if (!this.memory) return;
    const want = this.el.memAt.value.trim();
    const start = want === '' ? (this.state ? this.state.pc : 0) : this.addressOf(want);
    if (Number.isNaN(start)) {
      this.el.mem.textContent = 'No address, register pair or symbol ' + want;
      return;
    }
    const rows = [];
    for (let r = 0; r < 16; r++) {
      const a = (start + r * 16) & 0xffff;
      const bytes = [];
      let ascii = '';
      for (let k = 0; k < 16; k++) {
        const v = this.memory[(a + k) & 0xffff];
        bytes.push(hex2(v));
        ascii += v >= 32 && v < 127 ? String.fromCharCode(v) : '.';
      }
      rows.push(hex4(a) + '  ' + bytes.join(' ') + '  ' + ascii);
    }
    this.el.mem.textContent = rows.join('\n');
  }
}
