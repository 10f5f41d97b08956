// An install asked for again where the package's driver already has a
// queue: the entry's settings are applied to that queue where they differ,
// and nothing else changes.
#pragma once
#include <string>

#include "core/InstallInfos.h"

// Compares the queue's port (when the administrator or the entry names
// one), print processor, default form and, when the entry always wants it,
// the default printer with the entry's, logs each difference and writes
// what differs. True when the queue has the entry's settings afterwards.
bool ReapplyEntrySettings(const core::TRInstallInfo& entry, const std::wstring& queue, const std::wstring& adminPort);
