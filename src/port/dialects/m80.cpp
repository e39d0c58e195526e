// Microsoft's MACRO-80 (Microsoft Utility Software Manual, MACRO-80
// Assembler): .8080, ASEG, DEFL, DEFB, .COMMENT blocks, names with "." and a
// leading "$", strings in double quotes too, "!" before a character of a
// macro argument; a label is a name with a colon or the name of an EQU, SET,
// DEFL, = or MACRO line; INCLUDE reads NAME.MAC for a name without
// extension; END, also in an included file, ends the assembly; .Z80 reads
// the statements after it in Zilog's mnemonics, .8080 in Intel's again.
#include "port/dialects/intel_family.h"

namespace port {

const Dialect& m80Dialect()
{
    static const Dialect dialect = [] {
        Dialect d = intelFamily();
        d.name = "m80";
        d.displayName = "MACRO-80";
        d.summary = "Microsoft's MACRO-80 (.8080, ASEG, DEFL, DEFB, .COMMENT, names with .)";
        d.nameStart += ".";
        d.namePart += ".";
        d.dollarStartsName = true;
        d.columnOne = ColumnOne::AsAnywhere;
        d.quotes = "'\"";
        d.includeExtension = "MAC";
        d.argumentEscape = '!';
        d.directives.push_back({".COMMENT", Meaning::CommentBlock});
        for (DirectiveSpelling& s : d.directives) {
            if (s.word == ".Z80")
                s.meaning = Meaning::ZilogMnemonics;
            else if (s.word == ".8080")
                s.meaning = Meaning::IntelMnemonics;
        }
        // Listing controls: conditionals, macro expansions, cross-reference.
        for (const char* control : {".SFCOND", ".LFCOND", ".TFCOND", ".LALL", ".SALL", ".XALL", ".CREF", ".XCREF"})
            d.directives.push_back({control, Meaning::Drop});
        d.signs = {{{".8080", ".Z80", "ASEG", "DEFL", ".RADIX", "DEFB", "DEFW", "DEFS", ".COMMENT", "SUBTTL",
                     ".LIST", ".XLIST"},
                    false,
                    "the directive of the M80 dialect it uses"}};
        return d;
    }();
    return dialect;
}

}  // namespace port
