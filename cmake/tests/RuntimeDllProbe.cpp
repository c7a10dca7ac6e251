// A test program linked with the compiler runtime as DLLs (libstdc++, libgcc, winpthreads):
// cmake/WindowsImportsCheck.cmake must reject its imports of them.
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string name = argc > 0 ? argv[0] : "probe";
    std::cout << name << '\n';
    return 0;
}
