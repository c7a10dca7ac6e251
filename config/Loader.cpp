// Selection of the loader table.
#include "config/Loader.h"

namespace config {
namespace {
const LoaderApi* gInstalled = nullptr;
}

const LoaderApi& Loader() { return gInstalled != nullptr ? *gInstalled : DefaultLoader(); }

void SetLoader(const LoaderApi* loader) { gInstalled = loader; }

}  // namespace config
