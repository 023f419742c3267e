// Writing the probe's UTF-8 text to a console, a pipe or a file.
#include "terminal/console_stream.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#endif

namespace fictif::probe {

// Decodes one character at a time into a code point, then writes it as one or two UTF-16 units.
// Malformed input never stops the conversion: it leaves U+FFFD in the text.
std::wstring utf16_from_utf8(const std::string& utf8)
{
    std::wstring out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // Keeps the payload bits of the lead byte; each continuation byte then adds six more.
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            whole = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Surrogate values and anything above 0x10FFFF are not characters, even when their bytes
        // are well formed.
        if (!whole || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\xFFFD';
            // Only one byte is skipped, so a good character right after a cut one survives: 0xE2
            // 0x41 gives U+FFFD, then "A".
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (cp < 0x10000) {
            out += static_cast<wchar_t>(cp);
        } else {
            // Split into a surrogate pair: U+1F600 leaves 0xF600, whose high bits give 0xD83D and
            // low ten bits 0xDE00.
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

#ifdef _WIN32
namespace {

// A stream buffer onto a console: whole UTF-8 characters are written as
// UTF-16; a character cut by a flush waits for the rest of it.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override
    {
        // Empties the put area, which makes room for `c` below.
        write_out();
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        write_out();
        return 0;
    }

private:
    void write_out()
    {
        // Appended after the bytes held back last time, so that a cut character is joined up
        // again.
        pending_.append(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        // A trailing character that is not whole yet waits for the rest.
        std::size_t whole = pending_.size();
        // Looks back for the last lead byte, three bytes at most since a character has no more
        // than four. For a tail of 0xE2 0x82, the lead is at back == 2 and needs 3, so both bytes
        // wait.
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((byte & 0xC0) == 0x80) continue;
            const std::size_t needs = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (needs > back) whole = pending_.size() - back;
            break;
        }
        const std::wstring text = utf16_from_utf8(pending_.substr(0, whole));
        pending_.erase(0, whole);
        for (std::size_t done = 0; done < text.size();) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 4096));
            // A call may write fewer units than asked, hence the loop; a failure or no progress
            // ends it and drops the rest of the text.
            if (!WriteConsoleW(console_, text.data() + done, chunk, &written, nullptr) || written == 0) break;
            done += written;
        }
    }

    HANDLE console_;
    char buffer_[1024];
    // Between calls, at most the first three bytes of an unfinished character.
    std::string pending_;
};

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which is what tells them from a console.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace

void use_console_output()
{
    // Text already in the old buffers must go out before they are replaced or the mode changes.
    std::cout.flush();
    std::cerr.flush();
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    // Buffers that live as long as the streams: they are never destroyed.
    if (is_console(out)) std::cout.rdbuf(new ConsoleBuffer(out));
    else _setmode(_fileno(stdout), _O_BINARY);
    if (is_console(err)) {
        std::cerr.rdbuf(new ConsoleBuffer(err));
        // Flushes after each output operation; otherwise messages would sit in the ConsoleBuffer
        // until it filled.
        std::cerr.setf(std::ios::unitbuf);
    } else {
        // Binary mode keeps "\n" from becoming CRLF in a pipe or a file.
        _setmode(_fileno(stderr), _O_BINARY);
    }
}
#else
void use_console_output() {}
#endif

}  // namespace fictif::probe
