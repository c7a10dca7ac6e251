// Test harness for the structured-exception guard: calls the guard's assembly frame with
// marker values in every register the caller expects back (ebx, esi, edi, ebp) and records
// what those registers hold once the guard has returned.
//
//   int SehTestMarkedCall(void (*fn)(void*), void* ctx, void* out, uint32_t seen[4])   (cdecl)
//   answers the guard's result; seen receives ebx, esi, edi, ebp in that order.

#define MARK_EBX 0x0B0B0B0B
#define MARK_ESI 0x05E505E5
#define MARK_EDI 0x0D1D0D1D
#define MARK_EBP 0x0EB00EB0

    .intel_syntax noprefix
    .text
    .globl  _SehTestMarkedCall
    .def    _SehTestMarkedCall; .scl 2; .type 32; .endef
_SehTestMarkedCall:
    push    ebp
    push    ebx
    push    esi
    push    edi
    // arguments now at esp+20 (fn), +24 (ctx), +28 (out), +32 (seen)
    push    dword ptr [esp+28]          // out
    push    dword ptr [esp+28]          // ctx
    push    dword ptr [esp+28]          // fn
    mov     ebx, MARK_EBX
    mov     esi, MARK_ESI
    mov     edi, MARK_EDI
    mov     ebp, MARK_EBP
    call    _SehGuardedCall
    add     esp, 12
    mov     ecx, dword ptr [esp+32]     // seen
    mov     dword ptr [ecx], ebx
    mov     dword ptr [ecx+4], esi
    mov     dword ptr [ecx+8], edi
    mov     dword ptr [ecx+12], ebp
    pop     edi
    pop     esi
    pop     ebx
    pop     ebp
    ret
