// Every exported operation, once: its result, its stem, its parameters and
// the code it runs, as one X-macro. The kit's entries (entries.h) expand it
// over the device's code; a driver that forwards each call elsewhere (the
// tap) expands it with a code of its own and ignores the last column. The
// names are those of interface.def; the export-list check fails if a row
// and the list disagree. Nothing is included: the code column is only
// compiled where an expansion uses it.
#ifndef FICTIF_FRAME_ENTRY_LIST_H
#define FICTIF_FRAME_ENTRY_LIST_H

// X(result, stem, parameters, code) for each operation. A double result the
// x87 stack returns on 32-bit x86 goes through double_result where it can
// be a stored signalling NaN.
#define FICTIF_ENTRIES(X)                                                                           \
    X(int, ea, (int channel), device::ea(channel))                                                  \
    X(double, ead, (int channel), device::ead(channel))                                             \
    X(int, eb, (int channel), device::eb(channel))                                                  \
    X(int, sa, (int channel, int value), device::sa(channel, value))                                \
    X(double, sad, (int channel, double value), double_result(device::sad(channel, value)))         \
    X(int, rsa, (int channel), device::rsa(channel))                                                \
    X(double, rsad, (int channel), double_result(device::rsad(channel)))                            \
    X(int, sb, (int channel, int value), device::sb(channel, value))                                \
    X(int, rsb, (int channel), device::rsb(channel))                                                \
    X(const char*, nea, (int channel), device::nea(channel))                                        \
    X(const char*, nead, (int channel), device::nead(channel))                                      \
    X(const char*, nsa, (int channel), device::nsa(channel))                                        \
    X(const char*, nsad, (int channel), device::nsad(channel))                                      \
    X(const char*, neb, (int channel), device::neb(channel))                                        \
    X(const char*, nsb, (int channel), device::nsb(channel))                                        \
    X(const char*, titre, (void), device::titre())                                                  \
    X(const char*, detail, (void), device::detail())                                                \
                                                                                                    \
    X(double, eadouble, (double channel), floating::ead(channel))                                   \
    X(const char*, neadouble, (double channel), floating::nead(channel))                            \
    X(double, sadouble, (double channel, double value), double_result(floating::sad(channel, value))) \
    X(const char*, nsadouble, (double channel), floating::nsad(channel))                            \
    X(double, ebdouble, (double channel), floating::eb(channel))                                    \
    X(const char*, nebdouble, (double channel), floating::neb(channel))                             \
    X(double, sbdouble, (double channel, double value), floating::sb(channel, value))               \
    X(const char*, nsbdouble, (double channel), floating::nsb(channel))                             \
                                                                                                    \
    X(const char*, eadstr, (const char* channel), text::ead(channel))                               \
    X(const char*, neadstr, (const char* channel), text::nead(channel))                             \
    X(const char*, sadstr, (const char* channel, const char* value), text::sad(channel, value))     \
    X(const char*, nsadstr, (const char* channel), text::nsad(channel))                             \
    X(const char*, ebstr, (const char* channel), text::eb(channel))                                 \
    X(const char*, nebstr, (const char* channel), text::neb(channel))                               \
    X(const char*, sbstr, (const char* channel, const char* value), text::sb(channel, value))       \
    X(const char*, nsbstr, (const char* channel), text::nsb(channel))

#endif
