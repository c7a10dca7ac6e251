// SehGuardedCall: the assembly frame of the structured-exception guard (Windows, i386).
//
//   int SehGuardedCall(void (*fn)(void*), void* ctx, EXCEPTION_RECORD* out)   (cdecl)
//
// Links an exception registration record into the thread's handler chain (fs:[0]), calls
// fn(ctx) and unlinks the record again.  Answers 0 when fn returned.  When a structured
// exception reaches the record's handler, the handler copies the exception record to *out
// (when out is not null), has the system unwind every handler registered above this frame,
// then resumes here with this frame's stack and answers 1.  The caller's ebx, esi, edi and ebp
// are saved on entry and restored on both ways out.
//
// Frame, from ebp down:
//   [ebp+16] out   [ebp+12] ctx   [ebp+8] fn   [ebp+4] return address   [ebp] caller's ebp
//   [ebp-4] ebx    [ebp-8] esi    [ebp-12] edi
//   registration record at ebp-28:
//     +0 next (previous fs:[0])   +4 handler   +8 this frame's ebp   +12 out

#define RECORD_OFFSET       28      // ebp minus the address of the registration record
#define SAVED_REGS_OFFSET   12      // ebp minus the address of the saved edi
#define REG_EBP             8       // registration record: saved ebp
#define REG_OUT             12      // registration record: out
#define EXC_FLAGS           4       // EXCEPTION_RECORD: ExceptionFlags
#define EXC_UNWIND_MASK     6       // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
#define EXC_RECORD_DWORDS   20      // sizeof(EXCEPTION_RECORD) / 4 on i386
#define CONTINUE_SEARCH     1       // ExceptionContinueSearch

    .intel_syntax noprefix
    .text

    .globl  _SehGuardedCall
    .def    _SehGuardedCall; .scl 2; .type 32; .endef
    .p2align 4
_SehGuardedCall:
    push    ebp
    mov     ebp, esp
    push    ebx
    push    esi
    push    edi

    push    dword ptr [ebp+16]          // out
    push    ebp                         // this frame
    push    offset _SehGuardHandler
    push    dword ptr fs:[0]            // next
    mov     dword ptr fs:[0], esp

    mov     eax, dword ptr [ebp+8]
    and     esp, -16                    // call fn with a 16-byte aligned stack
    sub     esp, 12
    push    dword ptr [ebp+12]
    call    eax

    // fn returned: its convention does not matter, the stack is rebuilt from ebp.
    lea     esp, [ebp-RECORD_OFFSET]
    mov     eax, dword ptr [esp]
    mov     dword ptr fs:[0], eax
    xor     eax, eax

L_SehGuardDone:
    lea     esp, [ebp-SAVED_REGS_OFFSET]
    pop     edi
    pop     esi
    pop     ebx
    pop     ebp
    ret

    // Reached from the handler once the system has unwound the handlers above this frame:
    // esp points at the registration record and ebp is this frame's again.
L_SehGuardResume:
    mov     eax, dword ptr [esp]
    mov     dword ptr fs:[0], eax
    mov     eax, 1
    jmp     L_SehGuardDone


// EXCEPTION_DISPOSITION handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
//                               void* dispatcher)   (cdecl, called by the system)
    .def    _SehGuardHandler; .scl 3; .type 32; .endef
    .p2align 4
_SehGuardHandler:
    mov     eax, dword ptr [esp+4]      // record
    test    dword ptr [eax+EXC_FLAGS], EXC_UNWIND_MASK
    jnz     L_SehGuardContinueSearch

    mov     edx, dword ptr [esp+8]      // frame = our registration record
    mov     ecx, dword ptr [edx+REG_OUT]
    test    ecx, ecx
    jz      L_SehGuardUnwind
    push    esi
    push    edi
    cld
    mov     esi, eax
    mov     edi, ecx
    mov     ecx, EXC_RECORD_DWORDS
    rep movsd
    pop     edi
    pop     esi

L_SehGuardUnwind:
    // RtlUnwind(frame, resume, record, 0) calls the handlers registered above our frame with
    // the unwinding flag, leaves fs:[0] at our frame and returns here.
    push    0
    push    eax
    push    offset L_SehGuardResume
    push    edx
    call    _RtlUnwind@16

    mov     esp, dword ptr [esp+8]      // frame: the guard's stack at the record
    mov     ebp, dword ptr [esp+REG_EBP]
    jmp     L_SehGuardResume

L_SehGuardContinueSearch:
    mov     eax, CONTINUE_SEARCH
    ret
