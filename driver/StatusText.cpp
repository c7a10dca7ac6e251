// The device's state as one line of text, for the host's status list.
#include <string>

#include "driver/TDevice.h"

namespace driver {
namespace {

std::uint32_t PortIndexOf(std::uint32_t portInfo) { return portInfo & 0xFFu; }
std::uint32_t SubAddressOf(std::uint32_t portInfo) { return (portInfo >> 8) & 0xFFu; }

}  // namespace

void TDevice::GetStatusText(std::string& text)
{
    text.clear();
    PortBinding binding;
    if (PortLibrary == nullptr || !ReadPortBinding(binding))
        return;
    // Ports are counted from 1 for people; the sub-address is shown as configured.
    std::string line = "Host " + binding.LibraryName + ":" + std::to_string(PortIndexOf(binding.PortInfo) + 1);
    if (SubAddressOf(binding.PortInfo) != 0)
        line += ":" + std::to_string(SubAddressOf(binding.PortInfo));
    line += ", Ready " + std::to_string(PortReady() ? 1 : 0);
    std::string handleText;
    if (PortHandleString(handleText))
        line += " " + handleText;
    else
        line += " BufNotEmpty " + std::to_string(PortPending()) + ", OutStopped " +
                std::to_string(PortOutputStopped() ? 1 : 0);
    text = std::move(line);
}

}  // namespace driver
