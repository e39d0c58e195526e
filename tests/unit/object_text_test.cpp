// The collected object text: line feeds become CR LF, and a text longer
// than the block reaches the file whole, whichever place a line end takes
// at the block's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "output/object_output.h"
#include "support/TextStream.h"

namespace {

std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string contents(FILE* file)
{
    std::rewind(file);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) != 0)
        out.append(buf, n);
    return out;
}

TEST(ObjectText, PassesLongTextsOnWholeWithCrLf)
{
    // Shifts of the line end around the block's edge, in one piece or in
    // record-sized appends.
    for (size_t shift : {0u, 1u, 2u, 3u, 40u}) {
        for (size_t piece : {13u, 100000u}) {
            std::string text(OBJECT_TEXT_SIZE - 1 - shift, 'a');
            text += '\n';
            for (int i = 0; i < 4000; ++i)
                text += ":10000000" + std::to_string(i) + "\n";
            FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            TextStream sink(file, true);
            ObjectText collected;
            ASSERT_TRUE(collected.allocate());
            for (size_t at = 0; at < text.size(); at += piece)
                collected.append(sink, text.data() + at, std::min(piece, text.size() - at));
            collected.writeOut(sink);
            sink.flush();
            EXPECT_EQ(contents(file), withCrLf(text)) << "shift " << shift << ", piece " << piece;
            std::fclose(file);
        }
    }
}

}  // namespace
