// The terminal for fictif-probe watch: keys read one at a time without
// echo, a screen redrawn in place, and everything put back on exit, after
// Ctrl-C too. On Linux it writes the few VT sequences the panel needs; on
// Windows it uses the console API (a screen buffer of its own, text written
// at a position, key events), which every Windows console has, with or
// without a virtual-terminal mode.
#ifndef FICTIF_PROBE_TERMINAL_H
#define FICTIF_PROBE_TERMINAL_H

#include <optional>
#include <string>

namespace fictif::probe {

class Terminal {
public:
    // Takes the terminal over: a screen of its own, cursor hidden, keys raw.
    Terminal();
    // Puts it back as it was.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Whether standard input and output are a terminal it could take over.
    bool ready() const { return ready_; }

    // The terminal's size now, in characters.
    struct Size {
        int columns = 80, rows = 24;
    };
    Size size() const;

    // The next key, waiting at most `ms` milliseconds; Enter is '\n',
    // Backspace '\b', Escape 27.
    std::optional<char> key(int ms);

    // Whether Ctrl-C (or a hang-up or termination) asked it to stop.
    static bool interrupted();

    // Draws `screen` (UTF-8 lines ending in "\n") over the previous one;
    // what does not fit the terminal is cut off.
    void draw(const std::string& screen);

private:
    bool ready_ = false;
#ifdef _WIN32
    void* input_ = nullptr;   // the console's input
    void* screen_ = nullptr;  // the screen buffer drawn on
    void* shown_before_ = nullptr;
    unsigned long input_mode_ = 0;
#else
    struct Saved;
    Saved* saved_ = nullptr;
#endif
};

}  // namespace fictif::probe

#endif
