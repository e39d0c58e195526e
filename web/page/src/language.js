// Syntax colours of a source: zavro's own language, or the language of
// another assembler for a file marked as written for it.  One reader cuts
// each line into labels, the operation, operands, numbers, strings and
// comments by a syntax: zavro's is made here from the words of the
// assembler's own tables (names.js); another assembler's from the
// description of its dialect that zavro-port reads (zavroPortDialects, see
// web/zavro_web.cpp), so that a dialect added there is coloured as it is
// described, with nothing to add here.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags, tagHighlighter } from '@lezer/highlight';

// The token kinds (CodeMirror's tag names) of each kind of word.
const KIND = {
  instructions: 'keyword',
  directives: 'macroName',
  operators: 'operatorKeyword',
  registers: 'variableName.special',
  constants: 'atom',
  segments: 'className',
};
// Which kind a word of several kinds takes: in the operation field the
// instruction or the directive, among the operands the operator, the
// register or the constant (AND is an instruction of the Z80 and an
// operator of its expressions).
const OPERATION_ORDER = ['instructions', 'directives', 'operators', 'registers', 'constants', 'segments'];
const OPERAND_ORDER = ['operators', 'registers', 'constants', 'segments', 'directives', 'instructions'];

function wordTable(lists) {
  const kinds = new Map();
  for (const [kind, list] of Object.entries(lists))
    for (const w of list || []) {
      const u = w.toUpperCase();
      if (!kinds.has(u)) kinds.set(u, new Set());
      kinds.get(u).add(kind);
    }
  return kinds;
}

const isLetter = (c) => /[A-Za-z]/.test(c);
const isDigit = (c) => c >= '0' && c <= '9';
const isAlnum = (c) => isLetter(c) || isDigit(c);
const digitValue = (c) => (isDigit(c) ? c.charCodeAt(0) - 48 : isLetter(c) ? c.toUpperCase().charCodeAt(0) - 55 : 99);

// zavro's syntax: names of letters, digits and _ $ ? @ . ("$" alone the
// location counter); strings in either quote with backslash escapes; a name
// in column 1 that is no word of the assembler is a label; "@name" is a
// macro parameter.
export function zavroSyntax(words) {
  const w = words || {};
  return makeSyntax('zavro', {
    nameStart: '_$?@.',
    namePart: '_$?@.',
    quotes: '\'"',
    doubledQuote: 1,
    escapes: 1,
    columnOneLabels: 'unknown',
    parameterStart: '@',
    words: wordTable({
      instructions: w.instructions, directives: w.directives, operators: w.operators,
      registers: w.registers, constants: w.constants, segments: w.segments,
    }),
  });
}

// The syntax of a dialect from its description (the syntax object of
// zavroPortDialects); words: zavro's (the 8080's instructions and
// registers, which every dialect reads); all: the whole document (the
// Z80's words).
export function dialectSyntax(dialect, words, all) {
  const d = dialect.syntax;
  const w = words || {};
  const zilog = d.zilog === 1;
  return makeSyntax(dialect.name, {
    ...d,
    columnOneLabels: d.columnOneAlwaysLabel ? 'always' : d.columnOneLabels ? 'operation' : 'none',
    words: wordTable({
      instructions: [...(w.instructions || []), ...(zilog ? all.zilogMnemonics : [])],
      directives: d.directives,
      operators: d.operators,
      registers: [...(w.registers || []), ...(zilog ? all.zilogOperands : [])],
      constants: d.constants,
    }),
  });
}

function makeSyntax(name, s) {
  const upperSet = (list) => new Set((list || []).map((x) => x.toUpperCase()));
  return {
    name,
    nameStart: s.nameStart || '',
    namePart: s.namePart || '',
    dollarStartsName: s.dollarStartsName === 1,
    dollarInNumbers: s.dollarInNumbers === 1,
    // Marks in front of the digits that are no digit themselves ($FF);
    // one that begins with a digit (0X) is read with the number.
    prefixes: (s.prefixes || []).filter((p) => p.mark !== '' && !isDigit(p.mark[0])),
    quotes: s.quotes || '',
    doubledQuote: s.doubledQuote === 1,
    escapes: s.escapes === 1,
    commentLineStart: s.commentLineStart || '',
    lineRules: s.lineRules || [],
    lineLength: s.lineLength || 0,
    separator: s.separator || '',
    directivePrefix: s.directivePrefix || '',
    locationSymbols: s.locationSymbols ?? '',
    positionalParameter: s.positionalParameter || '',
    columnOneLabels: s.columnOneLabels,
    indentedLabelsNeedColon: s.indentedLabelsNeedColon === 1,
    symbols: [...(s.symbols || [])].sort((a, b) => b.length - a.length),
    words: s.words,
    labelWords: upperSet(s.labelWords),
    commentBlockWords: upperSet(s.commentBlockWords),
    parameterStart: s.parameterStart || '',
  };
}

// ---- the reader ---------------------------------------------------------------

function nameStart(sx, c, next) {
  if (c === undefined) return false;
  if (isLetter(c) || sx.nameStart.includes(c)) return true;
  return c === '$' && sx.dollarStartsName && next !== undefined && (isLetter(next) || sx.nameStart.includes(next));
}

const namePart = (sx, c) => c !== undefined && (isAlnum(c) || sx.namePart.includes(c));

// The length of a name at text[i], or 0.
function nameLength(sx, text, i) {
  if (!nameStart(sx, text[i], text[i + 1])) return 0;
  let j = i + 1;
  while (namePart(sx, text[j])) j++;
  return j - i;
}

function lineRule(sx, line) {
  for (const r of sx.lineRules) {
    if (!line.startsWith(r.start)) continue;
    let k = r.start.length;
    if (r.next !== '') {
      if (k >= line.length || !r.next.includes(line[k])) continue;
      k++;
    }
    if (r.thenAlnum && !isAlnum(line[k] ?? '')) continue;
    if (r.thenNoName && namePart(sx, line[k])) continue;
    return r;
  }
  return null;
}

// The word of the operation field that starts at i (after the label):
// a name, or a directive prefix with the name after it (.LIST), or a symbol
// (=).
function wordAt(sx, text, i) {
  while (text[i] === ' ' || text[i] === '\t') i++;
  let n = nameLength(sx, text, i);
  if (n === 0 && sx.directivePrefix.includes(text[i] ?? '\0')) {
    let j = i + 1;
    while (isAlnum(text[j] ?? '') || namePart(sx, text[j])) j++;
    if (j > i + 1) n = j - i;
  }
  if (n > 0) return text.slice(i, i + n);
  for (const s of sx.symbols) if (text.startsWith(s, i)) return s;
  return text[i] || '';
}

// The symbol at text[i]: one of the dialect's of several characters, else
// the one character ('' at the end, or at a blank, a letter or a digit).
function symbolAt(sx, text, i) {
  const c = text[i];
  if (c === undefined || c === ' ' || c === '\t' || isAlnum(c)) return '';
  return sx.symbols.find((s) => text.startsWith(s, i)) || c;
}

function kindOf(sx, word, order) {
  const kinds = sx.words.get(word.toUpperCase());
  if (!kinds) return null;
  for (const k of order) if (kinds.has(k)) return k;
  return null;
}

// Whether the name at the start of a statement is its label: a colon
// follows it, or a word whose line names its label (EQU, SET, MACRO), or it
// stands in column 1 where the dialect takes labels there.
function isLabel(sx, stream, word, columnOne) {
  const rest = stream.string.slice(stream.pos);
  const next = wordAt(sx, rest, 0);
  if (next === ':') return true;
  if (sx.labelWords.has(next.toUpperCase()) && (columnOne || !sx.indentedLabelsNeedColon)) return true;
  if (!columnOne) return false;
  const kind = kindOf(sx, word, OPERATION_ORDER);
  switch (sx.columnOneLabels) {
    case 'always': return true;
    case 'unknown': return kind === null;
    case 'operation': {
      if (kind !== 'instructions' && kind !== 'directives') return true;
      // LIST DB 1: a directive's word followed by an operation is a label.
      const nextKind = kindOf(sx, next, OPERATION_ORDER);
      return kind === 'directives' && (nextKind === 'instructions' || nextKind === 'directives');
    }
    default: return false;
  }
}

// The token of the operation field's word; the operands follow it.
function operationToken(sx, state, word) {
  state.field = 'operands';
  const kind = kindOf(sx, word, OPERATION_ORDER);
  if (sx.commentBlockWords.has(word.toUpperCase())) state.commentBlock = 'open';
  return kind ? KIND[kind] : 'variableName';
}

// A token of a name: a label, the operation, or an operand.
function nameToken(sx, stream, state, word) {
  if (state.field === 'label' && isLabel(sx, stream, word, state.columnOne)) {
    while (wordAt(sx, stream.string, stream.pos) === ':') stream.match(/^\s*:/);
    state.field = 'operation';
    return 'labelName';
  }
  if (state.field !== 'operands') return operationToken(sx, state, word);
  const kind = kindOf(sx, word, OPERAND_ORDER);
  if (kind) return KIND[kind];
  if (sx.parameterStart && word.startsWith(sx.parameterStart)) return 'variableName.special';
  if (word === '$') return 'atom';
  return 'variableName';
}

// A token, and whether a value ends with it (so that a symbol after it is
// an operator: * the product, not the location counter; % the remainder,
// not a binary number).
function token(sx, stream, state) {
  const kind = readToken(sx, stream, state);
  if (kind !== null) {
    const text = stream.current();
    state.afterValue = kind === 'number' || kind === 'string' || kind === 'atom' || kind === 'labelName' ||
      kind === 'variableName' || kind === 'variableName.special' || text === ')';
  }
  return kind;
}

function readToken(sx, stream, state) {
  const line = stream.string;
  if (stream.sol()) {
    state.field = 'label';
    state.columnOne = true;
    state.afterValue = false;
    if (state.commentUntil) {
      if (line.includes(state.commentUntil)) state.commentUntil = '';
      stream.skipToEnd();
      return 'comment';
    }
    if (line !== '' && sx.commentLineStart.includes(line[0])) {
      stream.skipToEnd();
      return 'comment';
    }
    const rule = lineRule(sx, line);
    if (rule) {
      stream.skipToEnd();
      return rule.controls ? 'meta' : 'comment';
    }
  }
  if (stream.eatSpace()) {
    if (stream.start === 0) state.columnOne = false;
    return null;
  }
  if (sx.lineLength > 0 && stream.pos >= sx.lineLength) {
    stream.skipToEnd();
    return 'comment';
  }
  // The text after a comment block's directive: its first character closes
  // the block, on this line or a later one.
  if (state.commentBlock === 'open') {
    const delimiter = stream.peek();
    state.commentBlock = '';
    if (!line.slice(stream.pos + 1).includes(delimiter)) state.commentUntil = delimiter;
    stream.skipToEnd();
    return 'comment';
  }
  const ch = stream.peek();
  const next = line[stream.pos + 1];
  if (ch === ';') {
    stream.skipToEnd();
    return 'comment';
  }
  if (sx.quotes.includes(ch)) {
    stream.next();
    for (;;) {
      const c = stream.next();
      if (c === undefined) break;
      if (c === '\\' && sx.escapes) {
        stream.next();
        continue;
      }
      if (c === ch) {
        if (sx.doubledQuote && stream.peek() === ch) {
          stream.next();
          continue;
        }
        break;
      }
    }
    state.field = 'operands';
    return 'string';
  }
  for (const p of sx.prefixes) {
    const here = line.slice(stream.pos, stream.pos + p.mark.length).toUpperCase();
    const after = line[stream.pos + p.mark.length];
    if (p.operatorAfterValue === 1 && state.afterValue) continue;
    if (here === p.mark.toUpperCase() && after !== undefined && digitValue(after) < p.radix) {
      stream.pos += p.mark.length;
      stream.eatWhile(isAlnum);
      return 'number';
    }
  }
  if (isDigit(ch)) {
    stream.eatWhile((c) => isAlnum(c) || (c === '$' && sx.dollarInNumbers));
    return 'number';
  }
  const pp = sx.positionalParameter;
  if (pp && line.startsWith(pp, stream.pos) && isAlnum(line[stream.pos + pp.length] ?? '')) {
    stream.pos += pp.length;
    stream.eatWhile(isAlnum);
    return 'variableName.special';
  }
  const length = nameLength(sx, line, stream.pos);
  if (length > 0) {
    let word = line.slice(stream.pos, stream.pos + length);
    stream.pos += length;
    // AF' of the Z80's language is one word.
    if (stream.peek() === "'" && sx.words.has(word.toUpperCase() + "'")) {
      stream.next();
      word += "'";
    }
    return nameToken(sx, stream, state, word);
  }
  if (state.field !== 'operands' && sx.directivePrefix.includes(ch) && (isAlnum(next ?? '') || namePart(sx, next))) {
    const word = wordAt(sx, line, stream.pos);
    stream.pos += word.length;
    return operationToken(sx, state, word);
  }
  if (ch === sx.separator) {
    stream.next();
    state.field = 'label';
    state.columnOne = false;
    return 'separator';
  }
  if (sx.locationSymbols.includes(ch) && !state.afterValue && state.field === 'operands' && !namePart(sx, next)) {
    stream.next();
    return 'atom';
  }
  // A symbol in the operation field (= of X = 1, or two of them: *=) is a
  // directive's word.
  const symbol = symbolAt(sx, line, stream.pos);
  if (state.field !== 'operands') {
    const two = symbol + symbolAt(sx, line, stream.pos + symbol.length);
    const word = kindOf(sx, two, OPERATION_ORDER) === 'directives' ? two : symbol;
    const kind = kindOf(sx, word, OPERATION_ORDER);
    if (kind) {
      stream.pos += word.length;
      state.field = 'operands';
      return KIND[kind];
    }
  }
  stream.pos += Math.max(1, symbol.length);
  return 'operator';
}

export function sourceLanguage(syntax) {
  return StreamLanguage.define({
    name: syntax.name,
    startState: () => ({ field: 'label', columnOne: true, afterValue: false, commentBlock: '', commentUntil: '' }),
    copyState: (s) => ({ ...s }),
    token: (stream, state) => token(syntax, stream, state),
    languageData: { commentTokens: { line: ';' } },
  });
}

// Each kind of text: its tag, its colours, and a class name that says what
// the text was read as (the browser test reads them).
const STYLES = [
  [tags.comment, 'comment', { color: '#6a737d', fontStyle: 'italic' }],
  [tags.string, 'string', { color: '#0b7a35' }],
  [tags.number, 'number', { color: '#a05a00' }],
  [tags.keyword, 'instruction', { color: '#1f4f8f', fontWeight: '600' }],
  [tags.macroName, 'directive', { color: '#7a2e8a' }],
  [tags.operatorKeyword, 'operator-word', { color: '#7a2e8a' }],
  [tags.special(tags.variableName), 'register', { color: '#a02040' }],
  [tags.labelName, 'label', { color: '#00616b', fontWeight: '600' }],
  [tags.atom, 'constant', { color: '#a05a00' }],
  [tags.className, 'segment', { color: '#7a2e8a' }],
  [tags.operator, 'operator', { color: '#555' }],
  [tags.separator, 'separator', { color: '#1f4f8f', fontWeight: '600' }],
  [tags.meta, 'control', { color: '#7a2e8a', fontStyle: 'italic' }],
  [tags.variableName, 'name', {}],
];

export const sourceHighlighting = [
  syntaxHighlighting(HighlightStyle.define(STYLES.map(([tag, , css]) => ({ tag, ...css })))),
  syntaxHighlighting(tagHighlighter(STYLES.map(([tag, name]) => ({ tag, class: 'tok-' + name })))),
];
