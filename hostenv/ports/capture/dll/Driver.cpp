// The capture port driver's instance.
#include "hostenv/ports/capture/dll/Driver.h"

#include <memory>


#include "hostenv/ports/capture/core/StateSetting.h"


namespace capture::dll {

namespace {
Driver* gDriver = nullptr;

// The driver with the starting state of CAPTURE_STATE; each port's log says what became of it.
Driver* MakeDriver()
{
    std::unique_ptr<Driver> driver(new Driver);
    const std::string setting = EnvironmentValue(capture::kStateVariable);
    if (!setting.empty()) {
        std::string error;
        const bool applied = capture::ApplyStateSetting(setting, driver->Core, error);
        driver->Core.SetOpenNote(std::string(capture::kStateVariable) + (applied ? " applied: " + setting
                                                                                 : " ignored: " + error));
    }
    return driver.release();
}

}  // namespace

Driver& TheDriver() { return *gDriver; }

bool CreateDriver()
{
    if (gDriver == nullptr) {
        try {
            gDriver = MakeDriver();
        } catch (...) {
            gDriver = nullptr;
        }
    }
    return gDriver != nullptr;
}

void DestroyDriver()
{
    delete gDriver;
    gDriver = nullptr;
}

}  // namespace capture::dll
