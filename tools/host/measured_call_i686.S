/* fictif_measured_call: calls a function through the machine's own stack,
 * with no compiler between the test and the callee, and records what the
 * call left behind: the stack pointer before and after, the result
 * registers, the callee-saved registers (loaded with sentinels before the
 * call), the flags and the x87 environment.
 *
 * void fictif_measured_call(const void* fn, const uint32_t* words,
 *                           uint32_t word_count, uint32_t pop_st0,
 *                           struct MeasuredCall* out, uint32_t misalign);
 *                                                          (cdecl)
 * The words are pushed last to first, so they lie in memory in the order
 * given, as the callee's arguments. The stack is first aligned to 16 bytes,
 * then lowered by `misalign` bytes: a host may call with any 4-byte
 * alignment. Layout of MeasuredCall: see measured_call.h. */
    .text
    .globl _fictif_measured_call
_fictif_measured_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    andl $-16, %esp
    subl 28(%ebp), %esp
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:  movl 24(%ebp), %eax
    movl %esp, 0(%eax)
    movl %ebp, saved_ebp
    movl 8(%ebp), %eax
    movl $0xB1B1B1B1, %ebx
    movl $0x5E5E5E5E, %esi
    movl $0xD1D1D1D1, %edi
    movl $0xEBEBEBEB, %ebp
    cld
    call *%eax
    movl %ebp, observed_ebp
    movl saved_ebp, %ebp
    movl 24(%ebp), %ecx
    movl %esp, 4(%ecx)
    movl %eax, 8(%ecx)
    movl %edx, 12(%ecx)
    movl %ebx, 16(%ecx)
    movl %esi, 20(%ecx)
    movl %edi, 24(%ecx)
    movl observed_ebp, %eax
    movl %eax, 28(%ecx)
    pushfl
    popl 60(%ecx)
    fnstenv 32(%ecx)
    fldenv 32(%ecx)        /* fnstenv masks every exception: restore */
    cmpl $0, 20(%ebp)
    je 3f
    fstpl 64(%ecx)
3:  fnstcw saved_cw        /* empty the x87 stack, keep the control word */
    fninit
    fldcw saved_cw
    leal -12(%ebp), %esp   /* whatever the callee removed */
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .bss
    .balign 4
saved_ebp:    .space 4
observed_ebp: .space 4
saved_cw:     .space 4
