// The one table of every name the assembler knows: 2083 slots with linear
// probing, in which a removed name is blanked in place.
//
// Beside the slot array the table keeps an index from each name to its
// entries in the order they were entered.  Because probe runs only grow and
// a later entry of a name always lands behind the earlier ones, the first
// live entry of a name in insertion order is exactly the entry that a probe
// of the slot array would find; the index answers that in constant time
// however full the slot array is.  The slot array itself, its order and
// everything built from it are those of the probing table.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/Symbol.h"

class Diagnostics;

class SymbolTable {
public:
    static constexpr int SYMBOL_SLOTS = 2083;

    explicit SymbolTable(Diagnostics& diagnostics);

    // Sets all slots empty.
    void clearSymbols();

    static uint16_t hashName(std::string_view name);

    // Exact, case-sensitive lookup; the empty name is never found.
    Symbol* findSymbol(std::string_view name) const;

    // Enters a new entry (never checks for an existing one).  Returns null
    // after reporting "Symbol table entry full" or an allocation failure.
    Symbol* addSymbol(std::string_view name, uint8_t type, uint16_t value,
                      DirectiveHandler handler = noHandler, OperatorHandler operation = nullptr);

    // addSymbol under the name as given, then under its lower-case spelling.
    void registerName(std::string_view name, uint8_t type, uint16_t value, DirectiveHandler handler);

    // DUPSYM: a new entry with the type, value, handler and flags of the
    // existing one; "Unable to Dup symbol '%s'" when it does not exist.
    void dupSymbol(std::string_view existing, std::string_view newName);

    // UNDEF: blanks the name of the entry that findSymbol finds.
    void undefSymbol(std::string_view name, bool complain);

    Symbol* slot(int index) const { return slots_[static_cast<size_t>(index)]; }
    // The slot array, which the symbol listing sorts in place at the end.
    std::array<Symbol*, SYMBOL_SLOTS>& slots() { return slots_; }

private:
    struct IndexEntry {
        const std::string* key = nullptr;  // null: unused entry
        uint32_t hash = 0;
        Symbol* first = nullptr;  // earliest live entry of the name
        Symbol* last = nullptr;   // latest entry of the name
    };
    static constexpr uint32_t INDEX_SIZE = 4096;  // a power of two above SYMBOL_SLOTS

    static uint32_t indexHash(std::string_view name);
    IndexEntry* indexFind(std::string_view name, uint32_t hash) const;
    IndexEntry& indexEntryFor(std::string_view name);

    Diagnostics& diag_;
    std::array<Symbol*, SYMBOL_SLOTS> slots_{};
    std::deque<Symbol> records_;
    std::deque<std::string> keys_;
    std::unique_ptr<IndexEntry[]> index_;
    uint32_t recordCount_ = 0;
};
