// Text built in a buffer of fixed size: what does not fit is dropped, and
// the text remembers that it overflowed.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

template <size_t N>
class BoundedText {
    static_assert(N >= 1, "room for the terminating NUL");

public:
    static constexpr size_t CAPACITY = N - 1;  // characters, the NUL not counted

    // Appends c when there is room for it and the terminating NUL.
    void push(char c)
    {
        if (length_ < CAPACITY)
            data_[length_++] = c;
        else
            overflowed_ = true;
    }
    // Appends as much of text as there is room for.
    void push(std::string_view text)
    {
        const size_t n = text.size() < CAPACITY - length_ ? text.size() : CAPACITY - length_;
        std::memcpy(data_.data() + length_, text.data(), n);
        length_ += n;
        if (n < text.size())
            overflowed_ = true;
    }
    void clear()
    {
        length_ = 0;
        overflowed_ = false;
    }

    // Builds the text anew, keeping the count in a local while it runs (a
    // char store may alias the text's own count, so push() reloads it): for
    // the tokenizer's loops.  The text is set when the writer goes.
    class Writer {
    public:
        explicit Writer(BoundedText& text) : text_(text) { text_.overflowed_ = false; }
        ~Writer() { text_.length_ = length_; }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        void push(char c)
        {
            if (length_ < CAPACITY)
                text_.data_[length_++] = c;
            else
                text_.overflowed_ = true;
        }

    private:
        BoundedText& text_;
        size_t length_ = 0;
    };

    // A character did not fit.
    bool overflowed() const { return overflowed_; }
    size_t size() const { return length_; }
    std::string_view view() const { return {data_.data(), length_}; }
    // The text, NUL-terminated.
    const char* c_str()
    {
        data_[length_] = '\0';
        return data_.data();
    }

private:
    std::array<char, N> data_;  // only the first length_ characters are set
    size_t length_ = 0;
    bool overflowed_ = false;
};
