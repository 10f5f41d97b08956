// Control identifiers of the installer's windows.
#pragma once
#include <windows.h>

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
    IDC_MAIN_STAT_BAR_INFO,
    IDC_MAIN_IMG_LOGO,
    IDC_MAIN_LBL_MAIN_TITLE,

    // Printer and port manager
    IDC_MGR_LV_SYSTEM_PRINTERS = 1101,
    IDC_MGR_BTN_CLOSE,

    // Searching window
    IDC_SEARCH_LBL_SEARCH = 1201,
    IDC_SEARCH_PB_STEPS,
    IDC_SEARCH_LBL_NOT_FOUND,
    IDC_SEARCH_BTN_RESEARCH,
    IDC_SEARCH_BTN_CANCEL,

    // Notice window
    IDC_TEMP_LBL_NOTICE_TITLE = 1301,
    IDC_TEMP_LBL_NOTICE,
    IDC_TEMP_LBL_TEL,
    IDC_TEMP_LBL_URL,

    // Progress window of the skinned install
    IDC_INST_PB1 = 1401,
    IDC_INST_LBL_INSTALLING_TEXT,
};

// Timers of the installer's windows (SetTimer identifiers, one set per window).
enum : UINT_PTR {
    TIMER_MAIN_INSTALLING_HINTS = 1,
    TIMER_MAIN_SETUP64_ERROR,
    TIMER_WELCOME_SHOW = 1,
    TIMER_INST_INSTALL_START = 1,
    TIMER_INST_INSTALLING_HINTS,
    TIMER_INST_SETUP64_ERROR,
};
