// Control identifiers of the installer's windows.
#pragma once

enum : int {
    // Main window
    IDC_MAIN_GRP_PRINTERS = 1001,
    IDC_MAIN_LV_PRINTERS,
    IDC_MAIN_EDT_INFOS,
    IDC_MAIN_LBL_READ_GUIDE,
    IDC_MAIN_LBL_READ_QUICK_GUIDE,
    IDC_MAIN_LBL_READ_MANUAL,
    IDC_MAIN_BTN_PRINTER_MANAGER,
    IDC_MAIN_BTN_START,
    IDC_MAIN_BTN_EXIT,

    // Printer and port manager
    IDC_MGR_LV_SYSTEM_PRINTERS = 1101,
    IDC_MGR_BTN_CLOSE,
};
