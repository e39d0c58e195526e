// The source editor: CodeMirror with line numbers, the colours of the
// file's language, search, undo, a breakpoint gutter and the debugger's
// current line.  Each file keeps its own editor state (text, undo history,
// breakpoints, cursor), so switching tabs loses nothing.
import { EditorState, Compartment, StateField, StateEffect, RangeSet, RangeSetBuilder } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, gutter, GutterMarker, highlightActiveLine, highlightActiveLineGutter,
  drawSelection, highlightSpecialChars, Decoration,
} from '@codemirror/view';
import {
  defaultKeymap, history, historyKeymap, insertTab, indentLess, insertNewline, simplifySelection, temporarilySetTabFocusMode,
} from '@codemirror/commands';
import { search, searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { sourceLanguage, sourceHighlighting, zavroSyntax } from './language.js';

// ---- breakpoints ----------------------------------------------------------
//
// A breakpoint belongs to a source line: it stops at the first code byte
// the line placed, or, set on a row of the listing inside the line's code
// (a macro's expansion), at such a row's address.  A line's marker keeps
// the offsets of those addresses from the line's first one (0 for the line
// itself), and moves with the line as the text is edited.

// {pos, offsets}: the breakpoints of the line at pos (none when empty).
const setBreakpoint = StateEffect.define({ map: (v, mapping) => ({ ...v, pos: mapping.mapPos(v.pos) }) });

class BreakpointMarker extends GutterMarker {
  constructor(offsets) {
    super();
    this.offsets = offsets;
  }

  eq(other) {
    return other.offsets.join() === this.offsets.join();
  }

  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'cm-breakpoint';
    dot.textContent = '\u25cf';
    if (this.offsets.some((o) => o !== 0)) dot.title = 'Breakpoints set on the listing inside this line\'s code';
    return dot;
  }
}

const spacer = new BreakpointMarker([0]);

const breakpointField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setBreakpoint)) continue;
      const line = tr.state.doc.lineAt(e.value.pos);
      set = set.update({ filter: (from) => from < line.from || from > line.to, filterFrom: line.from, filterTo: line.to });
      if (e.value.offsets.length > 0) set = set.update({ add: [new BreakpointMarker(e.value.offsets).range(line.from)] });
    }
    return set;
  },
});

// The lines with breakpoints: [{line, offsets}] (several markers can come
// to one line when lines are joined).
function breakpointLines(state) {
  const lines = new Map();
  const cursor = state.field(breakpointField).iter();
  for (; cursor.value; cursor.next()) {
    const n = state.doc.lineAt(cursor.from).number;
    lines.set(n, [...new Set([...(lines.get(n) || []), ...cursor.value.offsets])].sort((a, b) => a - b));
  }
  return [...lines].map(([line, offsets]) => ({ line, offsets }));
}

// A click in the gutter, F9: the line's breakpoints off, or one on the line.
function toggleAt(state, pos) {
  const line = state.doc.lineAt(pos);
  let on = false;
  state.field(breakpointField).between(line.from, line.to, () => { on = true; });
  return setBreakpoint.of({ pos, offsets: on ? [] : [0] });
}

// ---- the current line of the debugger and a marked line -------------------

const setLineMarks = StateEffect.define();
const currentLineDeco = Decoration.line({ class: 'cm-current-step' });
const markedLineDeco = Decoration.line({ class: 'cm-marked-line' });

const lineMarksField = StateField.define({
  create: () => Decoration.none,
  update(deco, tr) {
    deco = deco.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setLineMarks)) continue;
      const builder = new RangeSetBuilder();
      const marks = [];
      const doc = tr.state.doc;
      if (e.value.current && e.value.current <= doc.lines) marks.push([doc.line(e.value.current).from, currentLineDeco]);
      if (e.value.marked && e.value.marked <= doc.lines) marks.push([doc.line(e.value.marked).from, markedLineDeco]);
      marks.sort((a, b) => a[0] - b[0]);
      for (const [pos, d] of marks) builder.add(pos, pos, d);
      deco = builder.finish();
    }
    return deco;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// ---- the editor -------------------------------------------------------------

export function createEditor(parent, { onChange, onBreakpoints, onEditAttempt }) {
  const language = new Compartment();
  const readOnly = new Compartment();
  // The languages by name ('zavro', or a dialect's), made when first used.
  let syntaxes = new Map([['zavro', () => zavroSyntax(null)]]);
  const languages = new Map();
  let shownLanguage = 'zavro';
  const languageOf = (name) => {
    const known = syntaxes.has(name) ? name : 'zavro';
    if (!languages.has(known)) languages.set(known, sourceLanguage(syntaxes.get(known)()));
    return { name: known, language: languages.get(known) };
  };
  const states = new Map();   // file key -> EditorState of a file not shown
  let currentKey = null;

  const breakpointGutter = gutter({
    class: 'cm-breakpoint-gutter',
    markers: (v) => v.state.field(breakpointField),
    initialSpacer: () => spacer,
    domEventHandlers: {
      mousedown(v, line) {
        v.dispatch({ effects: toggleAt(v.state, line.from) });
        return true;
      },
    },
  });

  const extensions = () => [
    breakpointField,
    lineMarksField,
    breakpointGutter,
    lineNumbers(),
    highlightActiveLineGutter(),
    highlightSpecialChars(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    highlightSelectionMatches(),
    search({ top: true }),
    language.of(languageOf(shownLanguage).language),
    sourceHighlighting,
    readOnly.of(EditorState.readOnly.of(false)),
    EditorState.tabSize.of(8),
    keymap.of([
      // Tab types a tab character; Escape and then Tab leaves the editor.
      { key: 'Tab', run: insertTab, shift: indentLess },
      // A new line starts in the first column, where labels stand.
      { key: 'Enter', run: insertNewline },
      { key: 'F9', run: (v) => { v.dispatch({ effects: toggleAt(v.state, v.state.selection.main.head) }); return true; } },
      { key: 'Escape', run: (v) => { simplifySelection(v); return temporarilySetTabFocusMode(v); } },
      ...searchKeymap,
      ...historyKeymap,
      ...defaultKeymap,
    ]),
    EditorView.updateListener.of((u) => {
      if (u.docChanged) onChange(currentKey, u.state);
      // The addresses of the breakpoints follow from the last assembly's
      // line map; an edit changes them only with the next assembly.
      if (u.transactions.some((t) => t.effects.some((e) => e.is(setBreakpoint)))) onBreakpoints(currentKey);
    }),
    EditorView.inputHandler.of((v) => {
      if (v.state.readOnly && onEditAttempt) onEditAttempt();
      return false;
    }),
    EditorView.contentAttributes.of({ 'aria-label': 'Source', spellcheck: 'false', autocapitalize: 'off' }),
  ];

  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions: extensions() }) });

  function useLanguage(name) {
    const l = languageOf(name);
    shownLanguage = l.name;
    parent.dataset.language = l.name;
    return language.reconfigure(l.language);
  }

  function stateFor(key, text) {
    return states.get(key) || EditorState.create({ doc: text, extensions: extensions() });
  }

  return {
    // Shows the file of the key in the language of that name (zavro's when
    // it is none the editor knows); text is used when the editor has no
    // state for it yet.
    show(key, text, { readOnly: ro = false, language: name = 'zavro' } = {}) {
      if (currentKey !== null) states.set(currentKey, view.state);
      currentKey = key;
      view.setState(stateFor(key, text));
      states.delete(key);
      view.dispatch({ effects: [useLanguage(name), readOnly.reconfigure(EditorState.readOnly.of(ro))] });
    },
    // The language of the file shown.
    setLanguage(name) {
      view.dispatch({ effects: useLanguage(name) });
    },
    // Drops what the editor keeps of a file (deleted, or replaced).
    forget(key) {
      states.delete(key);
    },
    forgetAll() {
      states.clear();
    },
    // The languages: a Map of name -> a function that makes its syntax
    // (language.js); 'zavro' is zavro's own.
    setSyntaxes(map) {
      syntaxes = map;
      languages.clear();
      view.dispatch({ effects: useLanguage(shownLanguage) });
    },
    setReadOnly(ro) {
      view.dispatch({ effects: readOnly.reconfigure(EditorState.readOnly.of(ro)) });
    },
    // Puts the cursor at the start of a line, scrolls it into view, marks it.
    goToLine(line) {
      const doc = view.state.doc;
      const n = Math.min(Math.max(1, line), doc.lines);
      const pos = doc.line(n).from;
      view.dispatch({
        selection: { anchor: pos },
        effects: [EditorView.scrollIntoView(pos, { y: 'center' }), setLineMarks.of({ marked: n })],
      });
      view.focus();
    },
    // The debugger's current line in the file shown (0: none).
    setCurrentLine(line) {
      const effects = [setLineMarks.of({ current: line })];
      if (line > 0 && line <= view.state.doc.lines)
        effects.push(EditorView.scrollIntoView(view.state.doc.line(line).from, { y: 'nearest' }));
      view.dispatch({ effects });
    },
    // The breakpoints of a file: [{line, offsets}].
    breakpoints(key) {
      const s = key === currentKey ? view.state : states.get(key);
      return s ? breakpointLines(s) : [];
    },
    // Sets the breakpoints of a line of a file, shown or not (text: the
    // file's text, for a file the editor holds nothing of yet); offsets
    // empty: none.
    setBreakpoints(key, text, line, offsets) {
      const s = key === currentKey ? view.state : stateFor(key, text);
      if (line < 1 || line > s.doc.lines) return;
      const effects = setBreakpoint.of({ pos: s.doc.line(line).from, offsets });
      if (key === currentKey) view.dispatch({ effects });
      else states.set(key, s.update({ effects }).state);
    },
    focus() {
      view.focus();
    },
  };
}
