// The terminal for fictif-probe watch: keys read one at a time without
// echo, a screen redrawn in place, and everything put back on exit, after
// Ctrl-C too. Linux terminals and the Windows console (in its VT mode) both
// take the few VT sequences the panel needs.
#ifndef FICTIF_PROBE_TERMINAL_H
#define FICTIF_PROBE_TERMINAL_H

#include <optional>
#include <string>

namespace fictif::probe {

class Terminal {
public:
    // Takes the terminal over: alternate screen, cursor hidden, keys raw.
    Terminal();
    // Puts it back as it was.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Whether standard input and output are a terminal it could take over.
    bool ready() const { return ready_; }

    // The next key, waiting at most `ms` milliseconds; Enter is '\n',
    // Backspace '\b', Escape 27.
    std::optional<char> key(int ms);

    // Whether Ctrl-C (or a hang-up or termination) asked it to stop.
    static bool interrupted();

    // Draws `screen` (lines ending in "\n") over the previous one.
    void draw(const std::string& screen);

private:
    bool ready_ = false;
#ifdef _WIN32
    unsigned long input_mode_ = 0, output_mode_ = 0;
#else
    struct Saved;
    Saved* saved_ = nullptr;
#endif
};

}  // namespace fictif::probe

#endif
