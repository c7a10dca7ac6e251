// The parameter file, error-library settings and environment of the driver mode.
#include "tests/leaks/DriverSetup.h"

namespace leaks {

namespace {

// The file name of a path: what follows its last '\' or '/'.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool DriverSetup::Prepare(const std::string& dll, const std::vector<std::int32_t>& devices, std::string* error)
{
    if (!folder_.Create(error))
        return false;
    std::string parameters = "# The probe's printers: one port of the capture port driver each.\n";
    for (std::size_t port = 0; port < devices.size(); ++port)
        parameters += "[" + FileNameOf(dll) + " " + std::to_string(devices[port]) + "]\nport = " + kProbePortDriver +
                      " " + std::to_string(port) + "\n";
    // Rules of its own, so that a faultlib32.ini beside the probe changes nothing.
    const std::string errorSettings = "[faultlib32]\nDefaultRule=log\n";
    if (!folder_.Write("cfgstore.ini", parameters, error) || !folder_.Write("faultlib32.ini", errorSettings, error))
        return false;
    parameterFile_ = folder_.File("cfgstore.ini");
    variables_.push_back(std::make_unique<ScopedVariable>("CFGSTORE_FILE", parameterFile_));
    variables_.push_back(std::make_unique<ScopedVariable>("FAULTLIB32_INI", folder_.File("faultlib32.ini")));
    variables_.push_back(std::make_unique<ScopedVariable>("FAULTLIB32_LOG", folder_.File("faultlib32.log")));
    variables_.push_back(std::make_unique<ScopedVariable>("CAPTURE_FOLDER", folder_.Path()));
    return true;
}

}  // namespace leaks
