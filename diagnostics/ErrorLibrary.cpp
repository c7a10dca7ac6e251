// Selection of the error library table.
#include "diagnostics/ErrorLibrary.h"

namespace diagnostics {
namespace {
const faultlib::Api* gInstalled = nullptr;
}

const faultlib::Api& ErrLib() { return gInstalled != nullptr ? *gInstalled : DefaultErrorLibrary(); }

void SetErrorLibrary(const faultlib::Api* api) { gInstalled = api; }

}  // namespace diagnostics
