// Checking netport.ini for the NETPORT.DLL bindings.
#include "tools/slipctl/NetPortFileCheck.h"

#include <set>

#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/core/Results.h"

namespace slipctl {

// Sets the net port bindings of a parameter file against the port file they depend on. Problems of
// a binding are reported at its line in the parameter file, problems of the port file at that
// file's own lines. A missing or unreadable port file ends the check early, because there are no
// ports to compare.
std::vector<FileFinding> CheckNetPortFile(const std::string& parameterFile, const std::vector<NetBinding>& bindings,
                                          const PortFileSource& source)
{
    std::vector<FileFinding> findings;
    if (bindings.empty())
        return findings;
    const auto bindingFinding = [&](const NetBinding& binding, const std::string& what) {
        findings.push_back({parameterFile, binding.Line,
                            "port NETPORT.DLL, net port " + std::to_string(binding.Index) + ": " + what +
                                ": the printer does not open"});
    };
    if (!source.Exists) {
        for (const NetBinding& binding : bindings)
            bindingFinding(binding, netport::NoEntryText(binding.Index, source.Path, false) + " (" + source.Why + ")");
        return findings;
    }
    if (!source.Text) {
        findings.push_back({source.Path, 0, "cannot be read: NETPORT.DLL reads no port from it"});
        return findings;
    }
    const netport::PortFile file = netport::ParsePortFile(*source.Text);
    // The check goes on after this, so bindings whose ports were not read get their own findings
    // too.
    if (!file.EncodingProblem.empty())
        findings.push_back({source.Path, 0, file.EncodingProblem + "; NETPORT.DLL reads no port from it"});
    for (const netport::LineFault& fault : file.Faults)
        findings.push_back({source.Path, fault.Line, fault.Reason + "; NETPORT.DLL skips this line"});
    std::set<int> named;
    for (const NetBinding& binding : bindings)
        if (file.Ports.count(binding.Index) == 0 && named.insert(binding.Line).second)
            bindingFinding(binding, netport::NoEntryText(binding.Index, source.Path, true));
    return findings;
}

}  // namespace slipctl
