// Catching the floating-point exceptions a driver call raises under a host's unmasked settings.
#include "fp_traps.h"

#include <atomic>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <ucontext.h>
#endif

namespace fictif::host {
namespace {

// Counts floating-point traps, keeps the code of the latest one and lets the trapped code carry
// on. A handler, installed for the life of a TrapCatcher, edits the saved processor context so
// that the interrupted code resumes with all exceptions masked. raised_by ties the parts together:
// it empties the counter, runs the call under HostileFpSettings, then turns the recorded code into
// words. Counter, code and registration are shared by the whole process, so they serve one catcher
// at a time.
std::atomic<int> traps{0};
std::atomic<int> last{0};

// Mask bits 7 to 12 and sticky flag bits 0 to 5 of MXCSR. Setting the first and clearing the
// second turns 0x1904 into 0x1F80.
constexpr std::uint32_t kAllSseMasks = 0x1F80, kSseFlags = 0x3F;
constexpr std::uint16_t kAllX87Masks = 0x3F;

#ifdef _WIN32
LONG WINAPI on_exception(EXCEPTION_POINTERS* e)
{
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    const bool floating = code == EXCEPTION_FLT_INVALID_OPERATION || code == EXCEPTION_FLT_DIVIDE_BY_ZERO ||
                          code == EXCEPTION_FLT_OVERFLOW || code == EXCEPTION_FLT_UNDERFLOW ||
                          code == EXCEPTION_FLT_INEXACT_RESULT || code == EXCEPTION_FLT_DENORMAL_OPERAND ||
                          code == EXCEPTION_FLT_STACK_CHECK || code == STATUS_FLOAT_MULTIPLE_TRAPS ||
                          code == STATUS_FLOAT_MULTIPLE_FAULTS;
    // Other exceptions, such as access violations, pass on to the next handler untouched and
    // uncounted.
    if (!floating) return EXCEPTION_CONTINUE_SEARCH;
    ++traps;
    CONTEXT* c = e->ContextRecord;
#if defined(_WIN64)
    const DWORD raised = c->MxCsr;
#else
    const DWORD raised = *reinterpret_cast<DWORD*>(c->ExtendedRegisters + 24);
#endif
    // An SSE exception comes as "multiple traps"; its flag says which.
    const bool sse = code == STATUS_FLOAT_MULTIPLE_TRAPS || code == STATUS_FLOAT_MULTIPLE_FAULTS;
    // The flags are tested in a fixed order, so invalid operation wins when several are set. With
    // MXCSR 0x1904 bit 0x04 matches, giving division by zero; a denormal or inexact flag alone
    // leaves the general code.
    last = static_cast<int>(!sse              ? code
                            : raised & 0x01 ? EXCEPTION_FLT_INVALID_OPERATION
                            : raised & 0x04 ? EXCEPTION_FLT_DIVIDE_BY_ZERO
                            : raised & 0x08 ? EXCEPTION_FLT_OVERFLOW
                            : raised & 0x10 ? EXCEPTION_FLT_UNDERFLOW
                                            : code);
#if defined(_WIN64)
    c->MxCsr = (c->MxCsr | kAllSseMasks) & ~kSseFlags;
    // The 64-bit context holds MXCSR twice, so both copies get the same value.
    c->FltSave.MxCsr = c->MxCsr;
    c->FltSave.ControlWord |= kAllX87Masks;
    // Clears the x87 exception flags, stack fault, error summary and busy bits, but keeps the
    // condition codes and the stack top, which the resumed code still relies on.
    c->FltSave.StatusWord &= 0x7F00;
#else
    // The FXSAVE image: MXCSR at byte 24; and the x87 state.
    auto* mxcsr = reinterpret_cast<DWORD*>(c->ExtendedRegisters + 24);
    *mxcsr = (*mxcsr | kAllSseMasks) & ~kSseFlags;
    c->FloatSave.ControlWord |= kAllX87Masks;
    c->FloatSave.StatusWord &= 0x7F00;
    auto* fx_control = reinterpret_cast<WORD*>(c->ExtendedRegisters + 0);
    auto* fx_status = reinterpret_cast<WORD*>(c->ExtendedRegisters + 2);
    *fx_control |= kAllX87Masks;
    *fx_status &= 0x7F00;
#endif
    // Resumes with the edited context. Were the masks still clear, an SSE instruction would fault
    // again without end; with them set, later exceptions in the same call go uncounted unless it
    // unmasks them itself.
    return EXCEPTION_CONTINUE_EXECUTION;
}
void* handler = nullptr;
#else
void on_sigfpe(int, siginfo_t* info, void* context)
{
    ++traps;
    last = info->si_code;
    auto* uc = static_cast<ucontext_t*>(context);
    // The kernel reloads the registers from this saved context when the handler returns, so the
    // change must be made here and not in the live registers.
    uc->uc_mcontext.fpregs->mxcsr = (uc->uc_mcontext.fpregs->mxcsr | kAllSseMasks) & ~kSseFlags;
    uc->uc_mcontext.fpregs->cwd |= kAllX87Masks;
    uc->uc_mcontext.fpregs->swd &= 0x7F00;
}
struct sigaction previous;
#endif

}  // namespace

TrapCatcher::TrapCatcher()
{
#ifdef _WIN32
    // The 1 puts this handler ahead of the vectored handlers already registered.
    handler = AddVectoredExceptionHandler(1, on_exception);
#else
    struct sigaction action {};
    action.sa_sigaction = on_sigfpe;
    // SA_SIGINFO selects the three-argument handler, which needs the context to edit.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous);
#endif
}

TrapCatcher::~TrapCatcher()
{
#ifdef _WIN32
    RemoveVectoredExceptionHandler(handler);
#else
    sigaction(SIGFPE, &previous, nullptr);
#endif
}

int TrapCatcher::take_count() { return traps.exchange(0); }
int TrapCatcher::last_code() const { return last; }

std::string TrapCatcher::describe(int code)
{
#ifdef _WIN32
    switch (static_cast<DWORD>(code)) {
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid operation";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "division by zero";
    case EXCEPTION_FLT_OVERFLOW: return "overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "underflow";
    case EXCEPTION_FLT_INEXACT_RESULT: return "inexact result";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal operand";
    case EXCEPTION_FLT_STACK_CHECK: return "x87 stack fault";
    default: return "floating-point exception";
    }
#else
    switch (code) {
    case FPE_FLTINV: return "invalid operation";
    case FPE_FLTDIV: return "division by zero";
    case FPE_FLTOVF: return "overflow";
    case FPE_FLTUND: return "underflow";
    case FPE_FLTRES: return "inexact result";
    default: return "floating-point exception";
    }
#endif
}

std::string TrapCatcher::raised_by(const std::function<void()>& call)
{
    // Drops traps left from earlier calls, so that the result speaks for this call alone.
    take_count();
    {
        // The inner scope puts the old settings back before the result text is built, and also
        // when the call throws.
        const HostileFpSettings pascal_host;
        call();
    }
    // The count decides, since the last code survives take_count and may belong to an older trap.
    return take_count() ? describe(last_code()) : "";
}

std::string HostileFpSettings::description()
{
    char text[48];
    std::snprintf(text, sizeof text, "x87 control 0x%04X, MXCSR 0x%04X", kX87Control, static_cast<unsigned>(kMxcsr));
    return text;
}

// The initializer reads the current registers before the body overwrites them.
HostileFpSettings::HostileFpSettings() : saved_(FpControl::read())
{
    // Clears x87 flags already pending; otherwise unmasking them would raise a trap for an
    // operation done earlier.
    __asm__ volatile("fnclex");
    FpControl{kMxcsr, kX87Control}.write();
}

HostileFpSettings::~HostileFpSettings()
{
    // Flags left by the call are cleared first, in case the restored control word unmasks them.
    __asm__ volatile("fnclex");
    saved_.write();
}

}  // namespace fictif::host
