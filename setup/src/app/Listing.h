// The listing for administrators (/list): the printer system and the
// package as JSON, for a script to read.
#pragma once
#include <string>

// The queues, ports, drivers and the install entries with their installed
// state against the package, as UTF-8 JSON text.
std::string PrinterSystemListing();
