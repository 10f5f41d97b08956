// The listing for administrators (/list): the printer system and the
// package as JSON, for a script to read.
#pragma once
#include <string>

// The listing's "schemaVersion": it changes with any change of a field's
// name, type or meaning (listing.schema.json describes this one).
inline constexpr int kListingSchemaVersion = 1;

// The queues, ports, drivers and the install entries with their installed
// state against the package, as UTF-8 JSON text.
std::string PrinterSystemListing();
