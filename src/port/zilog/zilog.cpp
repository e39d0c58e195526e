#include "port/zilog/zilog.h"

#include <vector>

#include "port/conversion.h"
#include "port/messages.h"
#include "port/zavro/language.h"

namespace port {

namespace {

// What a Zilog form takes in an operand's place.
enum class Pat : uint8_t {
    None,     // no operand
    R8,       // A B C D E H L
    A,
    HL, DE, SP,
    Pair,     // BC DE HL SP
    PairAF,   // BC DE HL AF
    Cond,     // NZ Z NC C PO PE P M
    IndHL, IndBC, IndDE, IndSP,  // (HL) (BC) (DE) (SP)
    Mem,      // (expression): a memory address or a port
    Imm,      // an expression not in brackets
    Val,      // an expression, in brackets or not
};

// One Zilog form and the 8080 instruction it is.  In `intel` a "*"
// stands for the condition; `operands` lists the 8080 operands, each "1" or
// "2" for a Zilog operand in its 8080 spelling, "#" for the vector of RST,
// or a register written as it stands.
struct Form {
    const char* zilog;
    Pat first, second;
    const char* intel;
    const char* operands;
};

using P = Pat;

// The accumulator instructions: each with the "A," of the full form or
// without it, on a register, on (HL) or on a value.
#define ZAVRO_ACCUMULATOR_FORMS(zilog, reg, imm)                                              \
    {zilog, P::A, P::R8, reg, "2"}, {zilog, P::A, P::IndHL, reg, "M"}, {zilog, P::A, P::Val, imm, "2"}, \
        {zilog, P::R8, P::None, reg, "1"}, {zilog, P::IndHL, P::None, reg, "M"}, {zilog, P::Val, P::None, imm, "1"}

const Form forms[] = {
    // Loads
    {"LD", P::R8, P::R8, "MOV", "1,2"},
    {"LD", P::R8, P::IndHL, "MOV", "1,M"},
    {"LD", P::IndHL, P::R8, "MOV", "M,2"},
    {"LD", P::R8, P::Imm, "MVI", "1,2"},
    {"LD", P::IndHL, P::Imm, "MVI", "M,2"},
    {"LD", P::A, P::IndBC, "LDAX", "B"},
    {"LD", P::A, P::IndDE, "LDAX", "D"},
    {"LD", P::IndBC, P::A, "STAX", "B"},
    {"LD", P::IndDE, P::A, "STAX", "D"},
    {"LD", P::A, P::Mem, "LDA", "2"},
    {"LD", P::Mem, P::A, "STA", "1"},
    {"LD", P::HL, P::Mem, "LHLD", "2"},
    {"LD", P::Mem, P::HL, "SHLD", "1"},
    {"LD", P::SP, P::HL, "SPHL", ""},
    {"LD", P::Pair, P::Imm, "LXI", "1,2"},
    {"PUSH", P::PairAF, P::None, "PUSH", "1"},
    {"POP", P::PairAF, P::None, "POP", "1"},
    {"EX", P::DE, P::HL, "XCHG", ""},
    {"EX", P::IndSP, P::HL, "XTHL", ""},
    // Arithmetic and logic
    ZAVRO_ACCUMULATOR_FORMS("ADD", "ADD", "ADI"),
    ZAVRO_ACCUMULATOR_FORMS("ADC", "ADC", "ACI"),
    ZAVRO_ACCUMULATOR_FORMS("SUB", "SUB", "SUI"),
    ZAVRO_ACCUMULATOR_FORMS("SBC", "SBB", "SBI"),
    ZAVRO_ACCUMULATOR_FORMS("AND", "ANA", "ANI"),
    ZAVRO_ACCUMULATOR_FORMS("XOR", "XRA", "XRI"),
    ZAVRO_ACCUMULATOR_FORMS("OR", "ORA", "ORI"),
    ZAVRO_ACCUMULATOR_FORMS("CP", "CMP", "CPI"),
    {"ADD", P::HL, P::Pair, "DAD", "2"},
    {"INC", P::R8, P::None, "INR", "1"},
    {"INC", P::IndHL, P::None, "INR", "M"},
    {"INC", P::Pair, P::None, "INX", "1"},
    {"DEC", P::R8, P::None, "DCR", "1"},
    {"DEC", P::IndHL, P::None, "DCR", "M"},
    {"DEC", P::Pair, P::None, "DCX", "1"},
    {"DAA", P::None, P::None, "DAA", ""},
    {"CPL", P::None, P::None, "CMA", ""},
    {"SCF", P::None, P::None, "STC", ""},
    {"CCF", P::None, P::None, "CMC", ""},
    {"RLCA", P::None, P::None, "RLC", ""},
    {"RRCA", P::None, P::None, "RRC", ""},
    {"RLA", P::None, P::None, "RAL", ""},
    {"RRA", P::None, P::None, "RAR", ""},
    // Jumps, calls, returns
    {"JP", P::IndHL, P::None, "PCHL", ""},
    {"JP", P::Cond, P::Val, "J*", "2"},
    {"JP", P::Val, P::None, "JMP", "1"},
    {"CALL", P::Cond, P::Val, "C*", "2"},
    {"CALL", P::Val, P::None, "CALL", "1"},
    {"RET", P::Cond, P::None, "R*", ""},
    {"RET", P::None, P::None, "RET", ""},
    {"RST", P::Val, P::None, "RST", "#"},
    // Input, output, control
    {"IN", P::A, P::Val, "IN", "2"},
    {"OUT", P::Val, P::A, "OUT", "1"},
    {"NOP", P::None, P::None, "NOP", ""},
    {"HALT", P::None, P::None, "HLT", ""},
    {"DI", P::None, P::None, "DI", ""},
    {"EI", P::None, P::None, "EI", ""},
};

#undef ZAVRO_ACCUMULATOR_FORMS

// Mnemonics of instructions that only the Z80 has (SET is left out: the
// 8080 dialects' SET directive keeps its meaning).
const char* const z80Only[] = {
    "DJNZ", "JR",   "EXX",  "LDI", "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR", "INI",
    "INIR", "IND",  "INDR", "OUTI", "OTIR", "OUTD", "OTDR", "NEG", "IM",  "RETI", "RETN", "RLD",
    "RRD",  "BIT",  "RES",  "RL",  "RR",   "RLC", "RRC",  "SLA", "SRA", "SRL",  "SLL",
};

const char* const registers8[] = {"A", "B", "C", "D", "E", "H", "L"};
const char* const pairs[] = {"BC", "DE", "HL", "SP", "AF"};
const char* const conditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// Registers of the Z80 alone; "AF'" is one name token where Zilog mnemonics are read.
const char* const z80Registers[] = {"IX", "IY", "IXH", "IXL", "IYH", "IYL", "I", "R", "AF'"};
const char* const indirectRegisters[] = {"HL", "BC", "DE", "SP", "IX", "IY", "C"};

template <size_t N>
bool oneOf(const std::string& word, const char* const (&list)[N])
{
    for (const char* w : list)
        if (word == w)
            return true;
    return false;
}

void addOnce(std::vector<std::string>& words, const char* word)
{
    for (const std::string& w : words)
        if (w == word)
            return;
    words.emplace_back(word);
}

// An operand as the Zilog forms tell them apart.
enum class OperandKind : uint8_t { Empty, Register, Pair, Condition, Indirect, Memory, Value, Z80Only };

struct Operand {
    OperandKind kind = OperandKind::Empty;
    std::string name;           // upper case: the register, pair or condition, the register in brackets
    std::vector<Token> tokens;  // as written, without the blanks around it
};

// The tokens without the blanks around them.
std::vector<Token> solid(const std::vector<Token>& tokens)
{
    const auto first = tokens.begin() + static_cast<long>(skipBlanks(tokens, 0));
    return withoutTrailingBlanks(std::vector<Token>(first, tokens.end()));
}

Operand classify(const std::vector<Token>& written)
{
    Operand o;
    o.tokens = solid(written);
    const std::vector<Token>& t = o.tokens;
    if (t.empty())
        return o;
    o.kind = OperandKind::Value;
    if (t.size() == 1 && t[0].kind == TokKind::Name) {
        const std::string u = upper(t[0].text);
        o.name = u;
        if (oneOf(u, registers8))
            o.kind = OperandKind::Register;
        else if (oneOf(u, pairs))
            o.kind = OperandKind::Pair;
        else if (oneOf(u, conditions))
            o.kind = OperandKind::Condition;
        else if (oneOf(u, z80Registers))
            o.kind = OperandKind::Z80Only;
        return o;
    }
    if (t[0].text != "(" || closingBracket(t, 0) != t.size() - 1)
        return o;
    const std::vector<Token> inner = solid(std::vector<Token>(t.begin() + 1, t.end() - 1));
    const std::string first = inner.empty() || inner[0].kind != TokKind::Name ? std::string() : upper(inner[0].text);
    if (inner.size() == 1 && oneOf(first, indirectRegisters)) {
        o.kind = OperandKind::Indirect;
        o.name = first;
    } else if (first == "IX" || first == "IY") {
        o.kind = OperandKind::Z80Only;  // (IX+d)
    } else {
        o.kind = OperandKind::Memory;
    }
    return o;
}

bool matches(Pat p, const Operand& o)
{
    switch (p) {
    case P::None: return o.kind == OperandKind::Empty;
    case P::R8: return o.kind == OperandKind::Register;
    case P::A: return o.kind == OperandKind::Register && o.name == "A";
    case P::HL: case P::DE: case P::SP:
        return o.kind == OperandKind::Pair && o.name == (p == P::HL ? "HL" : p == P::DE ? "DE" : "SP");
    case P::Pair: return o.kind == OperandKind::Pair && o.name != "AF";
    case P::PairAF: return o.kind == OperandKind::Pair && o.name != "SP";
    case P::Cond: return o.kind == OperandKind::Condition || (o.kind == OperandKind::Register && o.name == "C");
    case P::IndHL: case P::IndBC: case P::IndDE: case P::IndSP:
        return o.kind == OperandKind::Indirect &&
               o.name == (p == P::IndHL ? "HL" : p == P::IndBC ? "BC" : p == P::IndDE ? "DE" : "SP");
    case P::Mem: return o.kind == OperandKind::Memory;
    case P::Imm: return o.kind == OperandKind::Value;
    case P::Val: return o.kind == OperandKind::Value || o.kind == OperandKind::Memory;
    }
    return false;
}

// The operands of a statement, split at the commas outside brackets.
std::vector<Operand> operandsOf(const std::vector<Token>& tokens)
{
    std::vector<Operand> ops;
    for (const auto& item : commaItems(tokens))
        ops.push_back(classify(item));
    if (ops.size() == 1 && ops[0].kind == OperandKind::Empty)
        ops.clear();
    return ops;
}

// Whether the statement is the 8080 instruction of its word: as many
// operands as that takes, its registers 8080 registers, its expression no
// register of the Z80's language.  RST is left to the Zilog form, which
// takes the 8080's digits too.
bool fitsIntel(const Fields& f, const std::vector<Operand>& ops, const ZavroLanguage& zavro)
{
    const Instruction* in = zavro.instruction(upper(f.op));
    if (in == nullptr || in->digits != 0)
        return false;
    if (ops.size() != static_cast<size_t>(in->registers) + (in->expression ? 1 : 0))
        return false;
    for (int r = 0; r < in->registers; ++r) {
        const Operand& o = ops[static_cast<size_t>(r)];
        if (o.tokens.size() != 1 || o.tokens[0].kind != TokKind::Name || !zavro.isRegister(upper(o.tokens[0].text)))
            return false;
    }
    return !in->expression || ops.back().kind == OperandKind::Value || ops.back().kind == OperandKind::Memory;
}

// The 8080 name of a register pair.
std::string intelPair(const std::string& pair)
{
    if (pair == "AF")
        return "PSW";
    if (pair == "SP")
        return "SP";
    return pair.substr(0, 1);
}

class Rewrite {
public:
    // `known`: the operand's value where it was known when the line was read.
    Rewrite(const Fields& f, const Conversion& c, std::optional<uint16_t> known)
        : f_(f), c_(c), known_(known)
    {
    }

    // The digit of RST that the form wrote, if it wrote one.
    std::optional<uint16_t> digit() const { return digit_; }

    // The 8080 form of the statement read in the set; nothing, with why
    // set, when it has none.
    std::optional<Fields> intelForm(MnemonicSet set, std::string& why)
    {
        const std::string word = upper(f_.op);
        if (!isZilogMnemonic(word))
            return f_;
        const std::vector<Operand> ops = operandsOf(f_.operands);
        const bool intel = fitsIntel(f_, ops, c_.zavro);
        if (set == MnemonicSet::Mixed && intel)
            return f_;
        for (const Form& form : forms) {
            if (word != form.zilog || !fits(form, ops))
                continue;
            return written(form, ops, why);
        }
        if (intel)
            return f_;
        why = formatted(msg::NO_8080_FORM, trim(f_.op + " " + trim(joinTokens(f_.operands))).c_str());
        return std::nullopt;
    }

private:
    static bool fits(const Form& form, const std::vector<Operand>& ops)
    {
        const size_t wanted = form.first == P::None ? 0 : form.second == P::None ? 1 : 2;
        return ops.size() == wanted && (wanted < 1 || matches(form.first, ops[0])) &&
               (wanted < 2 || matches(form.second, ops[1]));
    }

    Token word(const std::string& w) const { return {TokKind::Name, inCaseOf(w, f_.op)}; }

    std::optional<Fields> written(const Form& form, const std::vector<Operand>& ops, std::string& why)
    {
        Fields out = f_;
        out.op = form.intel;
        const size_t star = out.op.find('*');
        if (star != std::string::npos)
            out.op.replace(star, 1, ops[0].name);
        out.op = word(out.op).text;
        out.operands.clear();
        // The Intel operands: "1" and "2" the first and second Zilog operand,
        // "#" the RST number, anything else written as it stands.
        const std::string pattern = form.operands;
        for (size_t k = 0; k < pattern.size();) {
            const size_t comma = pattern.find(',', k);
            const std::string piece = pattern.substr(k, comma == std::string::npos ? std::string::npos : comma - k);
            if (!out.operands.empty())
                out.operands.push_back({TokKind::Punct, ","});
            if (piece == "#") {
                digit_ = rstVector(ops[0].tokens, why);
                if (!digit_)
                    return std::nullopt;
                out.operands.push_back({TokKind::Number, std::to_string(*digit_)});
            } else if (piece == "1" || piece == "2") {
                const Operand& o = ops[piece == "1" ? 0 : 1];
                if (o.kind == OperandKind::Register)
                    out.operands.push_back(word(o.name));
                else if (o.kind == OperandKind::Pair)
                    out.operands.push_back(word(intelPair(o.name)));
                else
                    out.operands.insert(out.operands.end(), o.tokens.begin(), o.tokens.end());
            } else {
                out.operands.push_back(word(piece));
            }
            k = comma == std::string::npos ? pattern.size() : comma + 1;
        }
        // The blanks before the comment stay.
        size_t blanks = f_.operands.size();
        while (blanks > 0 && f_.operands[blanks - 1].kind == TokKind::Space)
            --blanks;
        out.operands.insert(out.operands.end(), f_.operands.begin() + static_cast<long>(blanks), f_.operands.end());
        return out;
    }

    // The 8080's digit for the operand of RST: 0 to 7 as the 8080 writes
    // it, or the address of the restart, 0 to 38H in steps of 8.
    std::optional<uint16_t> rstVector(const std::vector<Token>& tokens, std::string& why) const
    {
        std::string w;
        const auto v = known_ ? known_ : c_.valueOf(tokens, &w);
        if (v && *v <= 7)
            return *v;
        if (v && *v % 8 == 0 && *v <= 0x38)
            return static_cast<uint16_t>(*v / 8);
        why = msg::RST_VECTOR;
        return std::nullopt;
    }

    const Fields& f_;
    const Conversion& c_;
    std::optional<uint16_t> known_;
    std::optional<uint16_t> digit_;
};

}  // namespace

bool isZilogMnemonic(const std::string& upperWord)
{
    for (const Form& form : forms)
        if (upperWord == form.zilog)
            return true;
    return oneOf(upperWord, z80Only);
}

std::vector<std::string> zilogMnemonicWords()
{
    std::vector<std::string> words;
    for (const Form& form : forms)
        addOnce(words, form.zilog);
    for (const char* w : z80Only)
        addOnce(words, w);
    return words;
}

std::vector<std::string> zilogOperandWords()
{
    std::vector<std::string> words;
    for (const char* w : registers8)
        addOnce(words, w);
    for (const char* w : pairs)
        addOnce(words, w);
    for (const char* w : conditions)
        addOnce(words, w);
    for (const char* w : z80Registers)
        addOnce(words, w);
    return words;
}

bool readsZilog(const Dialect& d)
{
    if (d.mnemonics != MnemonicSet::Intel)
        return true;
    for (const DirectiveSpelling& s : d.directives) {
        if (s.meaning == Meaning::MixedMnemonics || s.meaning == Meaning::ZilogMnemonics)
            return true;
        if (s.meaning == Meaning::NamedMnemonics)
            for (const auto& named : d.mnemonicOperands)
                if (named.second != MnemonicSet::Intel)
                    return true;
    }
    return false;
}

bool switchesMnemonics(Meaning m)
{
    return m == Meaning::IntelMnemonics || m == Meaning::MixedMnemonics || m == Meaning::ZilogMnemonics ||
           m == Meaning::NamedMnemonics;
}

std::optional<MnemonicSet> switchedMnemonics(Meaning m, const std::string& operand, const Dialect& d)
{
    switch (m) {
    case Meaning::IntelMnemonics: return MnemonicSet::Intel;
    case Meaning::MixedMnemonics: return MnemonicSet::Mixed;
    case Meaning::ZilogMnemonics: return MnemonicSet::Zilog;
    case Meaning::NamedMnemonics:
        for (const auto& [name, set] : d.mnemonicOperands)
            if (upper(name) == upper(trim(operand)))
                return set;
        return std::nullopt;
    default: return std::nullopt;
    }
}

void convertZilogMnemonics(Conversion& c)
{
    for (SourceFile& file : c.files) {
        for (Stmt& s : file.statements) {
            if (s.kind != Kind::Convert || s.meaning != Meaning::None || s.mnemonics == MnemonicSet::Intel ||
                s.fields.op.empty())
                continue;
            std::string why;
            // An operand word of a form of the assembler's own that has no
            // conversion here (AS's LD A,IM for RIM).
            for (const Token& t : s.fields.operands) {
                if (t.kind != TokKind::Name)
                    continue;
                for (const std::string& w : c.dialect.unconvertedZilogOperands)
                    if (upper(t.text) == upper(w))
                        why = formatted(msg::ZILOG_OPERAND_NOT_CONVERTED, t.text.c_str());
            }
            if (!why.empty()) {
                c.problem(s.file, s.line, why);
                s.kind = Kind::Refused;
                continue;
            }
            Rewrite rewrite(s.fields, c, s.digit);
            auto form = rewrite.intelForm(s.mnemonics, why);
            if (!form) {
                c.problem(s.file, s.line, why);
                s.kind = Kind::Refused;
                continue;
            }
            s.fields = std::move(*form);
            if (rewrite.digit())
                s.digit = rewrite.digit();
        }
    }
}

}  // namespace port
