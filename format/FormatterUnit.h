// Start-up of the formatter unit.
#pragma once

namespace format {

// Tells the error library to ignore the trace code 51.
void InitFormatterUnit();

}  // namespace format
