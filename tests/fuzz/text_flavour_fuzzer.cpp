// libFuzzer target: arbitrary bytes as texts to every text operation, each
// answer checked against glibc's strtod and "%f". The input is split at its
// first NUL into a first and a second text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "device_api.h"
#include "device_model.h"
#include "library.h"
#include "text_oracle.h"

namespace {

using namespace fictif::test;

// Binds the text operations through both entries, and the native ones through Std to read back
// what was stored. Without the library there is nothing to compare, so failing to load aborts.
struct Loaded {
    Library library{built_library_path()};
    TextOps text[2];  // std, c
    NativeOps native;
    Loaded()
    {
        if (!library.loaded()) {
            std::fprintf(stderr, "%s\n", library.error().c_str());
            std::abort();
        }
        text[0] = bind_text(library, Entry::Std);
        text[1] = bind_text(library, Entry::Cdecl);
        native = bind_native(library, Entry::Std);
    }
};

// Aborting is how a mismatch reaches libFuzzer, which then reports the input as a crash. Callers
// pass empty texts where the values compared are not texts.
void expect(bool ok, const char* what, const std::string& input, const std::string& got, const std::string& want)
{
    if (ok) return;
    std::fprintf(stderr, "%s(\"%s\"): got \"%s\", C library \"%s\"\n", what, input.c_str(), got.c_str(), want.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Loaded at the first input and kept for the later ones, so the outputs carry over from input
    // to input.
    static Loaded loaded;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    // The second text ends at the next NUL or at the end of the input. For "12", NUL, "5", NUL the
    // split is 2 and the next NUL is at 4, so the length is 4 - 2 - 1 = 1. With no further NUL the
    // length is huge and substr clamps it.
    const std::string second = split == std::string::npos ? "" : input.substr(split + 1, input.find('\0', split + 1) - split - 1);

    for (const TextOps& text : loaded.text) {
        for (const std::string* t : {&first, &second}) {
            const OracleAnswer answer = oracle_answer(*t);
            const std::string value = text.sad("0", t->c_str());
            expect(value == answer.value_text, "sadstr value", *t, value, answer.value_text);
            // The stored double has not been narrowed to float, so this catches parsing errors too
            // small to show in the printed text.
            expect(same_parse(loaded.native.rsad(0), answer.parsed), "sadstr stored value", *t, "", "");
            const std::string relay = text.sb("0", t->c_str());
            expect(relay == answer.relay_text, "sbstr value", *t, relay, answer.relay_text);

            const int channel = truncated_to_int(answer.parsed);  // the channel the text addresses
            const std::string reading = text.ead(t->c_str());
            // The same text now serves as a channel: "1.9" addresses channel 1, and a text that
            // strtod cannot parse gives 0 and so channel 0.
            const std::string want_reading = narrowed_fixed6(model::reading("ead", channel));
            expect(reading == want_reading, "eadstr", *t, reading, want_reading);
            const std::string binary = text.eb(t->c_str());
            const std::string want_binary = narrowed_fixed6(model::reading("eb", channel));
            expect(binary == want_binary, "ebstr", *t, binary, want_binary);
            for (const auto& [stem, name] : {std::pair{"nead", text.nead}, {"nsad", text.nsad}, {"neb", text.neb},
                                             {"nsb", text.nsb}}) {
                const std::string got = name(t->c_str());
                const std::string want = model::of(stem).name(channel);
                expect(got == want, stem, *t, got, want);
            }
        }
        // Two texts at once: the channel from the first, the value from the second.
        const int channel = truncated_to_int(oracle_answer(first).parsed);
        const OracleAnswer value = oracle_answer(second);
        // Taken before the two writes, because the outputs hold whatever earlier calls left. The
        // model then applies the same writes to this copy.
        OutputSnapshot expected = read_outputs(loaded.native);
        model::of("sad").answer(channel, value.parsed, expected);
        model::of("sb").answer(channel, truncated_to_int(value.parsed), expected);
        const std::string written = text.sad(first.c_str(), second.c_str());
        // Analog output 0 is the one that exists, so "0.9" as first text writes to it, while "1"
        // gets the error text.
        const std::string want = channel == 0 ? value.value_text : model::double_error_text;
        expect(written == want, "sadstr", first + "\", \"" + second, written, want);
        const std::string relay = text.sb(first.c_str(), second.c_str());
        // The relay's answer is the converted value whatever the channel, so the first text has no
        // part in it.
        expect(relay == value.relay_text, "sbstr", first + "\", \"" + second, relay, value.relay_text);
        // Compares the whole snapshot, so a write that lands on the wrong output is caught as well
        // as a missing one.
        expect(read_outputs(loaded.native) == expected, "outputs after sadstr and sbstr", first + "\", \"" + second, "",
               "");
    }
    return 0;
}
