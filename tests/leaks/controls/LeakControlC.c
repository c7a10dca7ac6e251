/* A tiny C library for the leak probe's controls: an entry routine and one export, built like
   every library of the tree.  At each load it loses one of what the environment variable
   LEAKCONTROL_LOSE names (tls, handle, thread, memory, heap), so that the probe's tests can
   show it sees each kind; without the variable it loses nothing. */
#include <windows.h>

#include <string.h>

/* Committed private memory lost per load by "memory", heap bytes by "heap". */
#define LEAKCONTROL_MEMORY_BYTES (256 * 1024)
#define LEAKCONTROL_HEAP_BYTES (64 * 1024)

/* A thread that outlives the library: it starts in kernel32's Sleep, which stays mapped after
   this library is unloaded, so it never runs code of ours. */
static void LoseThread(void)
{
    FARPROC sleep = GetProcAddress(GetModuleHandleA("kernel32.dll"), "Sleep");
    HANDLE thread = NULL;
    if (sleep != NULL)
        thread = CreateThread(NULL, 0, (LPTHREAD_START_ROUTINE)sleep, (LPVOID)(ULONG_PTR)INFINITE, 0, NULL);
    if (thread != NULL)
        CloseHandle(thread);
}

static void Lose(const char* what)
{
    if (strcmp(what, "tls") == 0)
        TlsAlloc();
    else if (strcmp(what, "handle") == 0)
        CreateEventA(NULL, TRUE, FALSE, NULL);
    else if (strcmp(what, "thread") == 0)
        LoseThread();
    else if (strcmp(what, "memory") == 0)
        VirtualAlloc(NULL, LEAKCONTROL_MEMORY_BYTES, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    else if (strcmp(what, "heap") == 0)
        HeapAlloc(GetProcessHeap(), 0, LEAKCONTROL_HEAP_BYTES);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    char what[16];
    DWORD n;
    (void)instance;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    n = GetEnvironmentVariableA("LEAKCONTROL_LOSE", what, sizeof what);
    if (n > 0 && n < sizeof what)
        Lose(what);
    return TRUE;
}

/* LeakControlLoaded (LEAKCONTROL_C.@): answers 1; the library's only export. */
int WINAPI LeakControlLoaded(void)
{
    return 1;
}
