// The driver's devmode call: parameter checks and messages around the portable section logic.
#include "PrivateDevmode.h"

#include "DebugOutput.h"
#include "core/OemDevmode.h"

#include <optional>

namespace drvpage {
namespace {

// Carries a devmode request from the host to core::RunOemDevMode and translates the answer.
// hrOEMDevMode checks the mode, takes a copy of the input section, runs the request, then maps the
// status to an HRESULT and a last error. The dump helpers only write debug messages, before or
// after that step, and do not alter the sections. The output buffer is written by the core call
// alone.
void DumpOemDev(const std::optional<core::OEMDEV>& dev) {
    if (!dev) {
        ERR(L"ERROR UIDLL:  Dump(POEMDEV) unknown private OEM DEVMODE.\r\n");
        return;
    }
    VERBOSE(L"\tdmOEMExtra.dwSize      = %d\r\n", dev->dwSize);
    VERBOSE(L"\tdmOEMExtra.dwSignature = %#x\r\n", dev->dwSignature);
    VERBOSE(L"\tdmOEMExtra.dwVersion   = %#x\r\n", dev->dwVersion);
    VERBOSE(L"\tdwDriverData           = %#x\r\n", dev->dwDriverData);
    VERBOSE(L"\tdwAdvancedData         = %#x\r\n", dev->dwAdvancedData);
}

// Prints pointer values without following them, so null section pointers are no problem here.
void DumpParam(const OEMDMPARAM& p) {
    VERBOSE(L"UIDLL:  pOemDMParam:\r\n");
    VERBOSE(L"\tcbSize = %d\r\n", p.cbSize);
    VERBOSE(L"\tpdriverobj = %p\r\n", p.pdriverobj);
    VERBOSE(L"\thPrinter = %p\r\n", p.hPrinter);
    VERBOSE(L"\thModule = %p\r\n", p.hModule);
    VERBOSE(L"\tpPublicDMIn = %p\r\n", static_cast<void*>(p.pPublicDMIn));
    VERBOSE(L"\tpPublicDMOut = %p\r\n", static_cast<void*>(p.pPublicDMOut));
    VERBOSE(L"\tpOEMDMIn = %p\r\n", p.pOEMDMIn);
    VERBOSE(L"\tpOEMDMOut = %p\r\n", p.pOEMDMOut);
    VERBOSE(L"\tcbBufSize = %d\r\n", p.cbBufSize);
}

// How much of the input section may be read: the size its header declares,
// which the host checked when it found the section in the devmode.
size_t InputReadable(const void* in) {
    // Without an input section zero bytes are readable, and the core call gets null together with
    // that 0.
    if (!in) return 0;
    return static_cast<const OEM_DMEXTRAHEADER*>(in)->dwSize;
}

}  // namespace

HRESULT hrOEMDevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) noexcept {
    // The range test relies on the modes being consecutive, OEMDM_SIZE 1 to OEMDM_MERGE 4, so 0
    // and 5 are refused. The null test comes first because everything below dereferences the
    // parameter block.
    if (!pOemDMParam || dwMode < OEMDM_SIZE || dwMode > OEMDM_MERGE) {
        ERR(L"ERROR UIDLL:  DevMode() ERROR_INVALID_PARAMETER.\r\n");
        VERBOSE(L"UIDLL:  \tdwMode = %d, pOemDMParam = %#llx.\r\n", static_cast<int>(dwMode),
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(pOemDMParam)));
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    auto* in = static_cast<const BYTE*>(pOemDMParam->pOEMDMIn);
    auto* out = static_cast<BYTE*>(pOemDMParam->pOEMDMOut);
    const size_t inReadable = InputReadable(in);
    // Taken before the call: the output may be the input's own buffer.
    const auto inDev = core::LoadKnownOemDev(in, inReadable);
    // A local uint32_t, since DWORD is a different type to the compiler. The size goes back to the
    // host for OEMDM_SIZE alone; in the other modes cbBufSize is the host's statement of its
    // buffer and stays as given.
    uint32_t cbBufSize = pOemDMParam->cbBufSize;
    const core::DevModeResult r = core::RunOemDevMode(dwMode, in, inReadable, out, cbBufSize);
    if (dwMode == OEMDM_SIZE) pOemDMParam->cbBufSize = cbBufSize;
    switch (r.status) {
    case core::DevModeStatus::InvalidParameter:
        ERR(L"ERROR UIDLL:  DevMode() ERROR_INVALID_PARAMETER.\r\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    case core::DevModeStatus::OutputTooSmall:
        ERR(L"ERROR UIDLL:  DevMode() ERROR_INSUFFICIENT_BUFFER.\r\n");
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    case core::DevModeStatus::Ok:
        break;
    }
    if (r.wroteDefaults) {
        VERBOSE(L"UIDLL:  pOEMDevOut after setting default values:\r\n");
        // Read back from the output buffer, bounded by the host's size, so the message shows what
        // was really written.
        DumpOemDev(core::LoadKnownOemDev(out, pOemDMParam->cbBufSize));
    }
    // Empty when the mode did no conversion. None of the outcomes changes the return value: a
    // foreign signature or a missing input is logged and the call still ends in S_OK.
    if (r.conversion) {
        switch (*r.conversion) {
        case core::ConvertOutcome::InvalidParameters:
            ERR(L"ERROR UIDLL:  ConvertOEMDevmode() invalid parameters.\r\n");
            break;
        case core::ConvertOutcome::Converted:
            VERBOSE(L"UIDLL:  Converting private OEM Devmode.\r\n");
            VERBOSE(L"UIDLL:  pOEMDevIn:\r\n");
            // Prints the copy taken before the call, because in may by now hold the converted
            // output.
            DumpOemDev(inDev);
            break;
        case core::ConvertOutcome::ForeignSignature:
            WARNING(L"UIDLL:  Unknown DEVMODE signature, pOEMDMIn ignored.\r\n");
            break;
        }
    }
    DumpParam(*pOemDMParam);
    return S_OK;
}

}  // namespace drvpage
