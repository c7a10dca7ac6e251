// Selection of the error library table.
#include "diagnostics/ErrorLibrary.h"

namespace diagnostics {
namespace {
const faultlib::Api* gInstalled = nullptr;
}

const faultlib::Api& ErrorLibraryTable() { return gInstalled != nullptr ? *gInstalled : DefaultErrorLibrary(); }

ErrorLibrary ErrLib() { return ErrorLibrary(ErrorLibraryTable()); }

void SetErrorLibrary(const faultlib::Api* api) { gInstalled = api; }

}  // namespace diagnostics
