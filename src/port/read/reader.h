// The first stage: the source read in assembly order, the way the source
// assembler reads it.  Macro definitions are recorded and every call, REPT,
// IRP and IRPC block is expanded here (zavro's macros take neither quoted
// nor bracketed arguments and have no repeat blocks); included files are
// followed, each into a converted file of its own; the values of names that
// are known while reading (EQU and SET of constant expressions) are kept and
// every conditional whose condition is known then is settled.  What comes
// out is the list of statements of each file (Conversion::files).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "port/conversion.h"

namespace port {

class Reader {
public:
    Reader(Conversion& c, const FileReader& files, const FolderLister& folders)
        : c_(c), d_(c.dialect), files_(files), folders_(folders), mnemonics_(d_.mnemonics)
    {
    }

    void run(const std::string& inputPath, const std::string& text, const std::string& outputName);

private:
    enum class Flow { Normal, Exit, Abort };

    struct Cond {
        bool known = false;
        bool value = false;
        bool inElse = false;
        bool refused = false;
        bool deadNested = false;
        bool chained = false;          // opened by an ELSEIF: the ENDIF of the one before ends it too
        bool onlyDefinitions = true;   // nothing but EQU and SET was read in it so far
        int id = 0;
    };

    // An IFDEF or IFNDEF settled on names not defined when it was read.
    struct PendingTest {
        int cond;              // the Cond it opened
        int file, line;
        std::string text;      // of its line
        std::string op;
        std::string name;      // the key of the name not defined
        int out;
        std::optional<size_t> statement;  // its comment among the statements of `out`
        bool definedInside;    // the name was defined in the conditional's own block
    };

    struct Switch {
        std::vector<Token> value;
        bool caseOpen;         // a CASE (or ELSECASE) opened the conditional of the ladder
    };

    // The open conditionals and switches, kept to be restored at the end
    // of an expansion (EXITM leaves its own open).
    struct Scope {
        size_t conds;
        size_t switches;
    };

    struct Macro {
        std::vector<std::string> params;  // upper case
        std::vector<std::string> defaults;  // of each parameter (Dialect::parameterDefaults)
        bool globalLabels = false;          // its labels stay global (Dialect::globalLabelsOption)
        std::vector<SrcLine> body;
    };

    using Names = std::map<std::string, std::string>;  // parameter (upper case) -> argument

    // A text substitution (#DEFINE): the name, its parameters and its text.
    struct Substitution {
        std::string name;  // as the dialect keys names
        std::vector<std::string> params;
        std::string text;
    };

    // reader.cpp: lines and statements
    Flow processLines(const std::vector<SrcLine>& lines, int out, bool top);
    Flow processOne(const std::vector<SrcLine>& lines, size_t& i, int out, bool top);
    Flow statement(const std::vector<SrcLine>& lines, size_t& i, int out, bool top);
    std::optional<Flow> blockStatement(const std::vector<SrcLine>& lines, size_t& i, const Fields& f, Meaning m,
                                       int out, bool top);
    void commentBlock(const std::vector<SrcLine>& lines, size_t& i, const Fields& f, int out, bool top);
    // Whether a conditional makes the lines skipped (of the first `levels`
    // open ones only, when given).
    bool dead(size_t levels = SIZE_MAX) const;
    bool maybe() const;
    std::optional<int64_t> value(const std::vector<Token>& tokens, std::string* why);
    void emit(int out, Kind k, const std::string& text, const SrcLine& l, Meaning meaning = Meaning::None);
    // The line as a statement to convert, its fields already cut.
    void emitStatement(int out, const SrcLine& l, const Fields& f, Meaning meaning);
    // A name is defined (its key): the value it got, known or not.
    void define(const std::string& key, std::optional<int64_t> value, const std::vector<Token>* operands = nullptr);
    Scope scope() const { return {conds_.size(), switches_.size()}; }
    void leave(const Scope& s);
    void comment(int out, const SrcLine& l, bool top);
    void refuse(int out, const SrcLine& l, const std::string& why);
    // Where a conditional not known while reading may leave the line out:
    // true, with the line refused, since what `what` does to the reading
    // (a block, a switch of the mnemonics, the end) cannot wait for zavro.
    bool refusedUnderCondition(int out, const SrcLine& l, const std::string& what);
    Fields fieldsOf(const std::string& text, bool* unterminated = nullptr) const;
    Meaning meaningOfLine(const std::string& text) const;

    // blocks.cpp: macro definitions, repeat blocks, expansions
    Flow block(const std::vector<SrcLine>& lines, size_t& i, const Fields& f, Meaning m, int out, bool top);
    bool defineMacro(const Fields& f, const SrcLine& l, std::vector<SrcLine> body, int out);
    Flow repeat(const Fields& f, Meaning m, const SrcLine& l, const std::vector<SrcLine>& body, int out);
    Flow whileBody(const Fields& f, const SrcLine& l, const std::vector<SrcLine>& body, int out);
    Flow repeatBody(const std::vector<SrcLine>& body, const std::vector<Names>& rounds, int out,
                    bool globalLabels = false);
    Flow expandMacro(const std::string& key, const Fields& f, const SrcLine& l, int out, bool top);
    // One expansion of a body (the conditionals and switches it leaves open
    // closed after it); its labels are its own unless `globalLabels`.
    Flow expand(const std::vector<SrcLine>& body, const Names& names, const std::vector<std::string>& locals,
                const SrcLine& at, int out, bool globalLabels);
    // Opens one more level of macros and repeat blocks; false, with the
    // line (if any) refused and the conversion ended, beyond the bound.
    bool nest(int out, const SrcLine* at);
    std::vector<std::string> localNames(const std::vector<SrcLine>& body) const;
    std::vector<SrcLine> substitute(const std::vector<SrcLine>& body, const Names& names,
                                    const std::vector<std::string>& locals, const SrcLine& at);
    std::string substituteLine(const std::string& line, const Names& names) const;
    std::string substituteInString(const std::string& s, const Names& names) const;
    std::string substituteWords(const std::string& text, const Names& names, bool inString) const;
    void scopeNames(std::vector<SrcLine>& lines);
    bool isGlobalLabelsOption(const std::string& option) const;
    bool macroArguments(const Macro& m, const std::vector<std::string>& args, Names& names,
                        std::vector<std::string>& locals, const SrcLine& l, int out);

    // conditionals.cpp
    bool conditional(Meaning m, const Fields& f, const SrcLine& l, int out, bool top);
    void openConditional(Meaning m, const Fields& f, const SrcLine& l, int out, bool top, bool chained);
    void label(const Fields& f, const SrcLine& l, int out);
    Cond* innermost(const Fields& f, const SrcLine& l, int out);
    void otherBranch(const Fields& f, const SrcLine& l, int out, bool top);
    void elseIf(const Fields& f, const SrcLine& l, int out, bool top);
    void endConditional(const Fields& f, const SrcLine& l, int out, bool top);
    void switchStatement(Meaning m, const Fields& f, const SrcLine& l, int out, bool top);
    std::vector<Token> caseCondition(const std::vector<Token>& value, const std::vector<Token>& cases) const;
    bool blankArgument(const std::vector<Token>& operands) const;
    bool undefinedNames(const std::vector<Token>& operands, std::vector<std::string>& undefined,
                        std::string& why) const;
    void defined(const std::string& key);
    void closed(const Cond& c);
    void testFailed(const PendingTest& t);

    // files.cpp
    void include(const std::string& name, bool library, const Fields& f, const SrcLine& l, int out);
    std::string outputNameFor(const std::string& file) const;
    // The text of the first of the names that a file of the folder has, or
    // of one whose name differs from it in case only; path is set to it.
    std::optional<std::string> findInclude(const std::string& folder, const std::vector<std::string>& names,
                                           const std::string& written, std::string& path, bool& itself);

    // controls.cpp: Intel "$" control lines
    void control(const SrcLine& l, int out);

    // substitutions.cpp: #DEFINE, #DEFCONT, #UNDEF and the lines they change
    void substitution(Meaning m, const Fields& f, const SrcLine& l, int out, bool top);
    bool substitutes(const std::string& text) const;
    std::optional<std::string> substituted(const std::string& text, std::string& why) const;
    std::optional<std::string> replacement(const Substitution& s, const std::vector<Token>& t, size_t& k,
                                           std::string& why) const;
    bool isSubstituted(const std::string& name) const;
    // mnemonics.cpp: the directives that switch the instruction mnemonics
    void switchMnemonics(Meaning m, const Fields& f, const SrcLine& l, int out, bool top);

    Conversion& c_;
    const Dialect& d_;
    const FileReader& files_;
    const FolderLister& folders_;
    MnemonicSet mnemonics_;  // what the statements are read in from here on

    std::vector<std::string> includeStack_;
    std::map<std::string, Macro> macros_;
    std::vector<Substitution> substitutions_;  // in the order they were defined
    std::vector<Cond> conds_;
    std::vector<Switch> switches_;
    std::map<std::string, std::vector<PendingTest>> pending_;  // by the key of the name
    int condIds_ = 0;
    int phaseDepth_ = 0;  // PHASEs without their DEPHASE so far
    int localCounter_ = 0;
    long work_ = 0;          // statements made by expansions
    long linesRead_ = 0;     // every line read, in files and expansions
    size_t textRead_ = 0;    // and their characters
    int nesting_ = 0;
    bool ended_ = false;
    bool aborted_ = false;
};

}  // namespace port
