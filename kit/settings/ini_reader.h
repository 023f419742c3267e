// A reader of INI text, line by line, over a buffer it does not own: it
// allocates nothing, copies nothing, and gives every line its number, so
// that a problem can be named where it is ("mydevice.ini:3").
//
// What it reads: UTF-8 text, with or without a byte order mark; lines ended
// by LF or CR LF; `[section]` headers; `key = value` entries, key and value
// trimmed of spaces and tabs; comments on lines of their own (`;` or `#`
// first) and after a value (a `;` or `#` that follows a space or a tab).
// Anything else is a malformed line, reported with its number.
#ifndef FICTIF_KIT_SETTINGS_INI_READER_H
#define FICTIF_KIT_SETTINGS_INI_READER_H

#include <cstddef>
#include <string_view>

namespace fictif::kit {

struct IniLine {
    enum class Kind {
        section,    // [name]: `name` is the section's name
        entry,      // name = value, in the current `section`
        malformed,  // `problem` says what is wrong
    };
    Kind kind = Kind::malformed;
    int number = 0;                // from 1
    std::string_view section;      // the section the line is in ("" before the first)
    std::string_view name;         // the section's or the entry's name
    std::string_view value;        // an entry's value
    const char* problem = nullptr; // a malformed line's fault, in a few words
};

class IniReader {
public:
    explicit IniReader(std::string_view text);

    // The next line that is not blank nor a comment; false at the end.
    bool next(IniLine& line);

private:
    std::string_view rest_;
    std::string_view section_;
    int number_ = 0;
};

}  // namespace fictif::kit

#endif
