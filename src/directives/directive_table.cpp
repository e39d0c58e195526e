#include "directives/directive_table.h"

#include "directives/conditionals.h"
#include "directives/data_directives.h"
#include "directives/include.h"
#include "directives/listing_directives.h"
#include "directives/segments.h"
#include "directives/symbol_directives.h"
#include "driver/Assembler.h"
#include "expr/operators.h"
#include "macros/expansion.h"
#include "macros/macro_store.h"

namespace {

enum DirectiveClass : uint16_t {
    CONTROL = 1,
    DATA_CLASS = 2,
    ASSIGNMENT = 3,
    SEGMENT_CLASS = 4,
};

struct DirectiveDef {
    const char* name;
    uint16_t directiveClass;
    DirectiveHandler handler;
};

// In the order in which they are entered.  "=" is entered once, every other
// name also in lower case.
const DirectiveDef kDirectives[] = {
    {"ORG", CONTROL, handleOrg},
    {"CSEG", SEGMENT_CLASS, handleCseg},
    {"DSEG", SEGMENT_CLASS, handleDseg},
    {"SEG", SEGMENT_CLASS, handleSeg},
    {"ASEG", SEGMENT_CLASS, handleSeg},
    {"=", ASSIGNMENT, handleEqu},
    {"EQU", ASSIGNMENT, handleEqu},
    {"DATA", ASSIGNMENT, handleData},
    {"SET", ASSIGNMENT, handleSet},
    {"BIT", ASSIGNMENT, handleBit},
    {"DB", DATA_CLASS, handleDb},
    {"DW", DATA_CLASS, handleDw},
    {"DS", DATA_CLASS, handleDs},
    {"END", CONTROL, noHandler},
    {"$INTEL", CONTROL, handleIntel},
    {"$MACROFILE", CONTROL, handleMacroFile},
    {"DEBUG", CONTROL, handleDebug},
    {"XREF", CONTROL, handleXref},
    {"GEN", CONTROL, handleGen},
    {"NOGEN", CONTROL, handleNogen},
    {"TITLE", CONTROL, handleTitle},
    {"PAGELENGTH", CONTROL, handlePageLength},
    {"PAGEWIDTH", CONTROL, handlePageWidth},
    {"PAGE", CONTROL, handlePage},
    {"EJECT", CONTROL, handleEject},
    {"EJE", CONTROL, handleEject},
    {"LIST", CONTROL, handleList},
    {"NOLIST", CONTROL, handleNolist},
    {"INCLUDE", CONTROL, handleInclude},
    {"PRINT", CONTROL, handlePrint},
    {"OBJECT", CONTROL, handleObject},
    {"SYMBOLS", CONTROL, handleSymbols},
    {"FILLBYTE", CONTROL, handleFillByte},
    {"BASE", CONTROL, handleBase},
    {"DEFINE", CONTROL, handleDefine},
    {"UNDEF", CONTROL, handleUndef},
    {"DUPSYM", CONTROL, handleDupsym},
    {"MACRO", CONTROL, handleMacro},
    {"ENDM", CONTROL, handleEndm},
    {"IF", CONTROL, handleIf},
    {"IFDEF", CONTROL, handleIfdef},
    {"IFNDEF", CONTROL, handleIfndef},
    {"ELSE", CONTROL, handleElse},
    {"ELSEIF", CONTROL, handleElseif},
    {"ENDIF", CONTROL, handleEndif},
};

// The "$" forms of Intel mode, each with the handler of the plain name.
const DirectiveDef kIntelForms[] = {
    {"$DEBUG", CONTROL, handleDebug},         {"$XREF", CONTROL, handleXref},
    {"$GEN", CONTROL, handleGen},             {"$NOGEN", CONTROL, handleNogen},
    {"$TITLE", CONTROL, handleTitle},         {"$PAGELENGTH", CONTROL, handlePageLength},
    {"$PAGEWIDTH", CONTROL, handlePageWidth}, {"$PAGE", CONTROL, handlePage},
    {"$EJECT", CONTROL, handleEject},         {"$EJE", CONTROL, handleEject},
    {"$LIST", CONTROL, handleList},           {"$NOLIST", CONTROL, handleNolist},
    {"$INCLUDE", CONTROL, handleInclude},
};

}  // namespace

void registerDirectives(Assembler& as)
{
    as.symbols.addSymbol("_CODE", SEGNAME, CODE_SEGMENT);
    as.symbols.addSymbol("_DATA", SEGNAME, DATA_SEGMENT);
    for (const DirectiveDef& d : kDirectives) {
        if (d.name[0] == '=')
            as.symbols.addSymbol(d.name, PSUDOOP, d.directiveClass, d.handler);
        else
            as.symbols.registerName(d.name, PSUDOOP, d.directiveClass, d.handler);
    }
}

void enterIntelMode(Assembler& as)
{
    if (as.st.intelMode)
        return;
    for (const DirectiveDef& d : kIntelForms)
        as.symbols.registerName(d.name, PSUDOOP, d.directiveClass, d.handler);
    registerWordOperators(as);
    as.st.intelMode = true;
}

uint16_t handleIntel(Assembler& as, CharSource, int)
{
    enterIntelMode(as);
    return 0;
}

uint16_t handleMacroFile(Assembler& as, CharSource source, int pass)
{
    enterIntelMode(as);
    for (std::string_view w = as.scanner.readword(source); !w.empty(); w = as.scanner.readword(source)) {
        Symbol* s = as.symbols.findSymbol(w);
        if (s != nullptr && s->type == PSUDOOP)
            s->handler(as, source, pass);
    }
    return 0;
}

int directiveHandlerNumber(DirectiveHandler handler)
{
    if (handler == noHandler)
        return 0;
    int n = 0;
    for (const DirectiveDef& d : kDirectives) {
        ++n;
        if (d.handler == handler)
            return n;
    }
    return 0;
}
