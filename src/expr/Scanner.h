// The one cursor through which all statement text is read: characters with
// one character of push-back, and the token readers.
#pragma once

#include <cstdint>
#include <string_view>

#include "expr/CharSource.h"

// Character classes of the source language.
namespace chars {
inline bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool isBlank(uint8_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
inline bool isPunctuation(uint8_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}
// Letters, digits, underscore and dollar sign make up words.
inline bool isNameChar(uint8_t c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }
}  // namespace chars

class Scanner {
public:
    static constexpr int WORD_BUFFER_SIZE = 200;
    static constexpr int SOURCE_DEPTH_MAX = 32;

    // Makes text the current text (does not touch the push-back).
    void setLine(const char* text);

    uint8_t nextChar(CharSource source)
    {
        if (pushedBack) {
            pushedBack = false;
            return lastChar;
        }
        lastChar = source == lineCharSource ? readLineChar() : source(*this);
        return lastChar;
    }
    // What lineCharSource delivers; nextChar reads it inline.
    uint8_t readLineChar()
    {
        if (atEnd)
            return 0;
        uint8_t c = static_cast<uint8_t>(*scanPos++);
        if (c == 0) {
            atEnd = true;
            return 0;
        }
        return c == '\n' ? 0 : c;
    }
    void pushBack() { pushedBack = true; }
    void clearPushBack() { pushedBack = false; }
    void markPosition();
    void resetToMark();
    uint16_t currentColumn() const { return static_cast<uint16_t>(scanPos - lineStart); }

    uint8_t skipBlanks(CharSource source, bool* adjacent = nullptr);
    bool moreOnLine(CharSource source);
    void skipToEnd(CharSource source);
    std::string_view readword(CharSource source);
    std::string_view readField(CharSource source);
    std::string_view readRestOfLine(CharSource source);
    static bool isOperatorPair(uint8_t first, uint8_t second);

    void pushCharSource(CharSource source);
    void popCharSource();
    int sourceDepth() const { return sourceDepth_; }

    // Where reading stands in the current text; macro expansion saves it
    // before it reads a nested expansion and restores it afterwards.
    struct TextPosition {
        const char* scanPos;
        const char* lineStart;
        bool atEnd;
        bool lineEnded;
        int textLevel;
    };
    TextPosition savePosition() const { return {scanPos, lineStart, atEnd, lineEnded, textLevel}; }
    void restorePosition(const TextPosition& p);

    // Starts reading an expansion buffer through expansionCharSource.
    void beginExpansion(const char* buffer);
    // Lets the next statement of an expansion buffer start after the line
    // end that ended the previous one.
    void beginExpansionLine() { lineEnded = false; }

    // Fields of the cursor.
    const char* scanPos = "";
    const char* lineStart = scanPos;
    uint8_t lastChar = 0;
    bool pushedBack = true;
    const char* markPos = scanPos;
    uint16_t wordColumn = 0;
    CharSource charSource = lineCharSource;

    // Reading state of the current text: the terminating NUL has been read;
    // in an expansion, the line end of the current statement has been read;
    // the nesting level of the expansion that owns the text.
    bool atEnd = false;
    bool lineEnded = false;
    int textLevel = 0;

private:
    int startToken(CharSource source);
    std::string_view readwordLine();

    CharSource savedSources_[SOURCE_DEPTH_MAX] = {};
    int sourceDepth_ = 0;
    char wordBuffer_[WORD_BUFFER_SIZE] = {};
    char fieldBuffer_[WORD_BUFFER_SIZE] = {};
    char restBuffer_[WORD_BUFFER_SIZE] = {};
};
