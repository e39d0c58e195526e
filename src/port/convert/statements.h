// The third stage: each statement the reader kept for conversion becomes
// zavro lines.  Names take their zavro spelling, numbers, strings and
// expressions zavro's syntax (with brackets wherever zavro's precedence
// differs from the source's), directives zavro's own, instruction operands
// the register forms zavro looks up as one word.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/conversion.h"

namespace port {

class Names;
struct Instruction;

class StatementConverter {
public:
    StatementConverter(Conversion& c, const Names& names) : c_(c), d_(c.dialect), names_(names) {}

    // The zavro lines of the statement; false, with why set, when it
    // cannot be converted faithfully.
    bool convert(const Stmt& s, std::vector<std::string>& lines, std::string& why) const;

    // The expression in zavro's syntax; `truth` as for printZavro;
    // `condition`: its value is tested for 0 (IF, IFE, a guard of them).
    std::optional<std::string> expression(const std::vector<Token>& tokens, bool truth, std::string& why,
                                          bool condition = false) const;

    // The zavro text of the location counter in the statements that follow
    // ("$", or "($+PHASE1)" between PHASE and DEPHASE).
    void setLocation(const std::string& text) { location_ = text; }
    // The label defined as the location counter ("NAME EQU $"), the line
    // that gives it the address the code runs at between PHASE and DEPHASE.
    std::string labelAtLocation(const std::string& label) const;

private:
    // The parts of a converted line around its operation.
    struct Line {
        std::string head;  // label or indent, and the blanks up to the operation
        std::string gap;   // between the operation and its operands
        std::string tail;  // the comment
        bool hasOperands = false;
    };

    bool instruction(const Stmt& s, const Instruction& in, const Line& line, std::vector<std::string>& lines,
                     std::string& why) const;
    bool directive(const Stmt& s, const Line& line, std::vector<std::string>& lines, std::string& why) const;
    bool valueDirective(const Stmt& s, const Line& line, std::vector<std::string>& lines, std::string& why) const;
    bool listingDirective(const Stmt& s, const Line& line, std::vector<std::string>& lines, std::string& why) const;

    // The operands as a list of items; itemTexts, when given, receives each
    // converted item (a long string as several), for a list that must be
    // spread over several lines; *locationMoved tells that a "$" was
    // rewritten.
    std::optional<std::string> operands(Meaning m, const std::vector<Token>& tokens, std::string& why,
                                        std::vector<std::string>* itemTexts = nullptr,
                                        bool* locationMoved = nullptr) const;
    std::optional<std::string> stringItem(Meaning m, const std::string& token, std::vector<std::string>* itemTexts) const;
    bool wordPerCharacter(const std::string& token) const;
    std::optional<std::string> wordsItem(const std::string& token, std::vector<std::string>* itemTexts,
                                         std::string& why) const;
    // A DB or DW list of only Dialect::reserveItem: the DS of its size.
    std::optional<bool> reservation(const Stmt& s, const Line& line, std::vector<std::string>& lines,
                                    std::string& why) const;

    Conversion& c_;
    const Dialect& d_;
    const Names& names_;
    std::string location_ = "$";
};

}  // namespace port
