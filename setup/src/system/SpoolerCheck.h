// Whether the print spooler answers at all, asked once before a run touches
// printers, so that a stopped spooler is told as such and not as whatever
// the first failing call happens to report.
#pragma once
#include <optional>
#include <string>

// Nothing when the spooler answers; else the system's code of its answer
// (RPC server unavailable, service not started). Any other failure is left
// to the call that meets it.
std::optional<unsigned long> SpoolerNotAnswering();

// The system's text for that code, to stand in parentheses inside a
// sentence: without its closing full stop.
std::wstring SpoolerAnswerText(unsigned long code);
